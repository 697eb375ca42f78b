// Bringing a local folder up to date from a change set.

#include "LibraryClient/LibraryItemTransfer.hpp"
#include "LibraryClient/OrvaneLibraryDelta.hpp"

namespace OVC {

bool OrvaneLibraryDelta::Refresh(const IO::Location& server, const IO::Location& root) const {
  bool downloaded = true;
  for (const NewItem& item : newItems_) downloaded &= DownloadLibraryItem(item.library, item.itemId, server, root);
  for (const ModifiedItem& item : modifiedItems_) {
    downloaded &= DownloadLibraryItem(item.library, item.itemId, server, root);
  }
  for (const DeletedItem& item : deletedItems_) (void)DeleteLibraryItemFile(item.itemId, root);
  return downloaded;
}

void OrvaneLibraryDelta::Invoke(const IO::Location& server, const IO::Location& root) const {
  (void)Refresh(server, root);
}

}  // namespace OVC
