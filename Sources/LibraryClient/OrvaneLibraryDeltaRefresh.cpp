// Bringing a local folder up to date from a change set.

#include <IO/Errors.hpp>
#include <IO/FileSystem.hpp>

#include "LibraryClient/LibraryItemLocation.hpp"
#include "LibraryClient/LibraryItemTransfer.hpp"
#include "LibraryClient/OrvaneLibraryDelta.hpp"

namespace OVC {

bool OrvaneLibraryDelta::Refresh(const IO::Location& server, const IO::Location& root) const {
  bool downloaded = true;
  for (const NewItem& item : newItems_) downloaded &= DownloadLibraryItem(item.library, item.itemId, server, root);
  for (const ModifiedItem& item : modifiedItems_) {
    downloaded &= DownloadLibraryItem(item.library, item.itemId, server, root);
  }
  for (const DeletedItem& item : deletedItems_) {
    IO::Location target;
    if (GetLibraryItemLocation(root, item.itemId, target) == IO::Error::NoError) {
      IO::fileSystem.Delete(target, IO::Folder::PlainDelete, IO::ReportAccessDenied);
    }
  }
  return downloaded;
}

void OrvaneLibraryDelta::Invoke(const IO::Location& server, const IO::Location& root) const {
  (void)Refresh(server, root);
}

}  // namespace OVC
