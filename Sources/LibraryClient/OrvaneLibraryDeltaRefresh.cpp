// Bringing a local folder up to date from a change set.

#include <set>
#include <string>
#include <utility>

#include <IO/Errors.hpp>

#include "LibraryClient/LibraryItemLocation.hpp"
#include "LibraryClient/LibraryItemTransfer.hpp"
#include "LibraryClient/OrvaneLibraryDelta.hpp"

namespace OVC {

namespace {

// The local file of an item: its library and the one spelling of its id's path, letter case included, so that
// "Sub//a.gsm" deleted and "Sub/a.gsm" downloaded are one file.
using ItemFile = std::pair<QN::Guid, std::u16string>;

template <typename Item>
ItemFile ItemFileOf(const Item& item) {
  return {item.library, GetItemFileKey(item.itemId).GetContent()};
}

// Whether a deletion left no file of the item behind: it went, was not there, or was refused because the
// item is no file (a folder stays, by design) or its id leads nowhere inside the folder.
bool LeftNoFile(int32_t deleted) {
  switch (deleted) {
    case IO::Error::NoError:
    case IO::Error::NotFound:
    case IO::Error::WrongEntryType:
    case IO::Error::IllegalName:
    case IO::Error::IllegalLocation:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool OrvaneLibraryDelta::Refresh(const IO::Location& server, const IO::Location& root) const {
  bool complete = true;
  std::set<ItemFile> downloaded;
  auto download = [&](const auto& item) {
    const bool done = DownloadLibraryItem(item.library, item.itemId, server, root);
    if (done) downloaded.insert(ItemFileOf(item));
    complete &= done;
  };
  for (const NewItem& item : newItems_) download(item);
  for (const ModifiedItem& item : modifiedItems_) download(item);
  for (const DeletedItem& item : deletedItems_) {
    // Deleted and then added again (change sets joined): the server holds the item, so its new copy stays.
    if (downloaded.contains(ItemFileOf(item))) continue;
    // A file left behind would be taken for a new item by the next comparison and sent back to the server.
    complete &= LeftNoFile(DeleteLibraryItemFile(item.itemId, root));
  }
  return complete;
}

void OrvaneLibraryDelta::Invoke(const IO::Location& server, const IO::Location& root) const {
  (void)Refresh(server, root);
}

}  // namespace OVC
