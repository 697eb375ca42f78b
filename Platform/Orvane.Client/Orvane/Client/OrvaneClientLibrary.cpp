// The library-part operations of the protocol client.

#include <algorithm>
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <IO/Errors.hpp>
#include <Orvane/Client/OrvaneClient.hpp>
#include <QN/Exceptions.hpp>

#include "OrvaneClientCall.hpp"

namespace Orvane::Client {

namespace {

using Communication::ResponseCode;
using detail::Refuse;

// Carries out the library operations of the client against the simulated server's library store.
// Each public method passes its work as a lambda to CallLoggedIn, which checks the login and runs
// it under the world's lock; reads and locks act directly on the server's libraries. Content
// changes go instead to a copy belonging to the client's transaction, whose id is made at the
// first change, and reach the server through LibraryCommit. The helpers up front turn missing
// libraries and items into refusals, gather lock conflicts and move item contents. Contents are
// read from or written to the caller's channels outside the lock.
QN::UniString Key(const QN::Guid& library) { return library.ToUniString(); }

// Turns a failed lookup into the LibraryNotFound refusal, so callers can chain on the result. The
// reference points into the store and must not be kept beyond the lambda that runs under the
// world's lock.
ServerSim::Library& RequireLibrary(ServerSim::Library* library) {
  if (library == nullptr) Refuse(ResponseCode::LibraryNotFound);
  return *library;
}

// Works like RequireLibrary for an item. The library has to be resolved first, so an unknown
// library is refused as such before its items are searched.
ServerSim::LibraryItem& RequireItem(ServerSim::Library& library, const OrvaneLibraryItemId& item) {
  ServerSim::LibraryItem* found = library.FindItem(item.GetText());
  if (found == nullptr) Refuse(ResponseCode::ItemNotFound);
  return *found;
}

LibraryProperties ToProperties(const std::map<QN::UniString, QN::UniString>& stored) {
  LibraryProperties properties;
  for (const auto& [key, value] : stored) properties.Put(key, value);
  return properties;
}

// The inverse of ToProperties, giving the map form that the store keeps.
std::map<QN::UniString, QN::UniString> ToStored(const LibraryProperties& properties) {
  std::map<QN::UniString, QN::UniString> stored;
  for (const auto& [key, value] : properties) stored[key] = value;
  return stored;
}

// An item passes when its id begins with the prefix and each property named in the filter is
// present with an equal value. With a filter of color=red, an item with color=blue fails, and so
// does one without a color; further properties of the item do not matter. A filter without
// properties leaves the prefix as the only test.
bool Passes(const ServerSim::LibraryItem& item, const LibraryFilter& filter) {
  if (!item.id.BeginsWith(filter.idPrefix)) return false;
  return std::all_of(filter.properties.begin(), filter.properties.end(), [&](const auto& wanted) {
    auto found = item.properties.find(wanted.first);
    return found != item.properties.end() && found->second == wanted.second;
  });
}

// Another user's lock that stands in the way of `login` locking the library (item empty) or one of its items.
void AddConflicts(const ServerSim::Library& library, const ServerSim::LibraryItem* item, const QN::UniString& login,
                  QN::PagedArray<LibraryLockConflict, 8>& conflicts) {
  // The store keeps library ids as text, while a conflict names the library by Guid.
  const QN::Guid guid = QN::Guid::Parse(library.id);
  // The library's lock is tested for single items too, because it covers its parts. It is pushed
  // ahead of any part's lock, and callers that report one conflict with GetFirst depend on that
  // order. A lock of `login` itself is no conflict.
  if (!library.lockedBy.IsEmpty() && library.lockedBy != login) {
    conflicts.Push({guid, OrvaneLibraryItemId(), library.lockedBy});
  }
  auto addPart = [&](const ServerSim::LibraryItem& part) {
    if (!part.lockedBy.IsEmpty() && part.lockedBy != login) {
      conflicts.Push({guid, OrvaneLibraryItemId(part.id), part.lockedBy});
    }
  };
  if (item != nullptr) {
    addPart(*item);
  } else {
    // Locking the whole library collides with each part somebody else holds. With part a held by
    // another user, b by `login` and c free, only a is added.
    std::for_each(library.items.begin(), library.items.end(), addPart);
  }
}

// The conflicts of locking every listed part; the parts themselves through `each`.
template <typename Each>
void ForEachPart(ServerSim::LibraryStore& store, const LibraryParts& parts, Each each) {
  // Parts are looked up one at a time and `each` runs before the next lookup, so an unknown
  // library or item further on refuses after earlier parts were already handled. Callers that
  // change several parts therefore make a first pass that only checks.
  for (const auto& [guid, items] : parts) {
    ServerSim::Library& library = RequireLibrary(store.Find(Key(guid)));
    for (const OrvaneLibraryItemId& id : items) each(library, RequireItem(library, id));
  }
}

// Lists the parts as "library/item" texts for the call's arguments. A library listed without items
// adds nothing.
std::vector<QN::UniString> PartArguments(const LibraryParts& parts) {
  std::vector<QN::UniString> arguments;
  for (const auto& [guid, items] : parts) {
    for (const OrvaneLibraryItemId& id : items) arguments.push_back(Key(guid) + "/" + id.GetText());
  }
  return arguments;
}

// The bytes of a content channel that promises `size` of them.
std::string ReadContent(QN::IChannelX& content, uint64_t size) {
  std::vector<std::byte> bytes = content.ReadBlock(size);
  // The length is passed explicitly, so zero bytes within the content are kept.
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Builds a stored item whose name is its id. The content goes into a new shared constant string,
// so readers still holding the bytes of the item's earlier content are not affected.
ServerSim::LibraryItem MakeItem(const QN::UniString& id, const LibraryProperties& properties, std::string bytes) {
  ServerSim::LibraryItem item;
  item.id = id;
  item.name = id;
  item.properties = ToStored(properties);
  item.bytes = std::make_shared<const std::string>(std::move(bytes));
  return item;
}

// One changed item of GetLibraryChanges, copied out of the store.
struct Change {
  int32_t kind = 0;  // 1 new, 2 modified, 3 deleted
  QN::UniString id;
  std::map<QN::UniString, QN::UniString> properties;
  // Shares the stored string instead of copying it, which keeps it alive once the world's lock is
  // released.
  std::shared_ptr<const std::string> bytes;  // null for a deleted item
};

// Reduces the history after `fromVersion` to one entry per item, in the order the items first
// appear there. The first change met tells whether the item existed at `fromVersion`, and the
// library's present content tells how it ended. With `fromVersion` 3, an item created at 4 and
// modified at 5 is reported as new; one deleted at 4 and created again at 5 is reported as
// modified. This relies on the history running from oldest to newest.
std::vector<Change> CollectChanges(const ServerSim::Library& library, int64_t fromVersion,
                                   const LibraryFilter& filter) {
  std::vector<QN::UniString> order;
  std::map<QN::UniString, bool> existedBefore;
  for (const ServerSim::LibraryChange& change : library.history) {
    // A change at exactly `fromVersion` is already known to the caller. Later entries of an item
    // already listed are skipped, so they cannot overwrite what its first one said.
    if (change.version <= fromVersion || existedBefore.contains(change.itemId)) continue;
    order.push_back(change.itemId);
    // An item whose first change is not a creation must have been there before.
    existedBefore[change.itemId] = change.kind != 1;
  }
  std::vector<Change> changes;
  for (const QN::UniString& id : order) {
    const ServerSim::LibraryItem* item = library.FindItem(id);
    if (item == nullptr) {
      // An item both created and deleted after `fromVersion` is left out, since the caller never
      // had it. For a deleted item only the id prefix can be tested, because its properties are
      // gone from the library.
      if (existedBefore[id] && id.BeginsWith(filter.idPrefix)) changes.push_back({3, id, {}, {}});
    } else if (Passes(*item, filter)) {
      // The current properties and content are taken, so several modifications arrive as one.
      changes.push_back({existedBefore[id] ? 2 : 1, id, item->properties, item->bytes});
    }
  }
  return changes;
}

// Writes a changed item's content through the change set and returns where it went.
IO::Location WriteChangedContent(OrvaneLibraryDeltaInterface& changes, const Change& change, const IO::Location& root) {
  OrvaneLibraryItemId id(change.id);
  IO::RelativeLocation relative;
  IO::Location target = root;
  // The target is worked out before a channel is opened, so an id that gives no usable path fails
  // without writing anything.
  if (id.GetIdRelLocation(relative) != IO::Error::NoError || target.Append(relative) != IO::Error::NoError) {
    QN_THROW(QN::IOException, "A changed item's id is not a path.");
  }
  // The change set receives the id and root, not `target`. Its own mapping must lead to the same
  // place, because `target` is what gets recorded as the item's content location.
  QN::CountedPtr<QN::OBinaryChannel> channel = changes.GetWriteChannel(id, root);
  if (channel.IsNull()) QN_THROW(QN::IOException, "A changed item's content cannot be written.");
  channel->Write(change.bytes->data(), change.bytes->size());
  // Closed before the location is returned, so the item is not added to the change set while its
  // content is still being written.
  channel->Close();
  return target;
}

// A common form for new and modified items, which lets PutLibraryChanges store both with one loop.
struct ReadItem {
  QN::UniString id;
  LibraryProperties properties;
  std::string bytes;
};

// A template because NewItem and ModifiedItem are separate types; it needs only their `itemId`,
// `properties` and `content`. Results are appended to `read`, so it can be called for one list
// after the other.
template <typename Item>
void ReadChangedItems(OrvaneLibraryDeltaInterface& changes, const QN::PagedArray<Item, 8>& items,
                      std::vector<ReadItem>& read) {
  for (const Item& item : items) {
    // GetReadChannel fills this in, and it then decides how many bytes ReadContent asks for.
    uint32_t size = 0;
    QN::CountedPtr<QN::IBinaryChannel> channel = changes.GetReadChannel(item.content, size);
    if (channel.IsNull()) QN_THROW(QN::IOException, "A changed item's content cannot be read.");
    QN::IChannelX content(*channel);
    read.push_back({item.itemId.GetText(), item.properties, ReadContent(content, size)});
  }
}

}  // namespace

// The id is made on the client without a call to the server. It stays set when the change that
// asked for it fails, so the next change uses the same transaction.
const QN::UniString& OrvaneClient::OpenLibraryTransaction() {
  if (libraryTransaction_.IsEmpty()) libraryTransaction_ = ServerSim::NewId();
  return libraryTransaction_;
}

// Goes straight to the world instead of through Call, so it needs no login, is not held or failed
// by admission and also works on a closed client. Being noexcept, it ends the program if anything
// inside throws.
void OrvaneClient::DropLibraryTransaction() noexcept {
  if (libraryTransaction_.IsEmpty()) return;
  world_->Write([&](ServerSim::State& state) {
    // When the server is no longer found there is nothing to drop, and only the client's id is
    // cleared.
    if (ServerSim::Server* server = state.FindServer(server_)) server->libraries.Drop(libraryTransaction_);
  });
  libraryTransaction_.Clear();
}

// A content change: runs `body` on the transaction's own copy of the library.
template <typename Body>
auto OrvaneClient::ChangeLibrary(const std::string& operation, const QN::Guid& library,
                                 std::vector<QN::UniString> arguments, Body body) {
  // The library's key comes first in the arguments, ahead of the operation's own, as in the calls
  // that read a library.
  arguments.insert(arguments.begin(), Key(library));
  const QN::UniString transaction = OpenLibraryTransaction();
  return CallLoggedIn(operation, std::move(arguments),
                      [&](ServerSim::Server& server, ServerSim::Module&, ServerSim::User&) {
                        // The lookup names the transaction, so `body` must change only the library
                        // it is handed and not the one in the server's list. A library that is not
                        // found is refused before `body` runs.
                        return body(RequireLibrary(server.libraries.FindForWrite(transaction, Key(library))));
                      });
}

void OrvaneClient::GetLibraries(QN::PagedArray<LibraryInfo, 8>& libraries, const LibraryProperties& filter) {
  CallLoggedIn("GetLibraries", {}, [&](ServerSim::Server& server, ServerSim::Module&, ServerSim::User&) {
    for (const ServerSim::Library& library : server.libraries.libraries) {
      // An empty filter lets every library through, since all_of is true for an empty range.
      bool passes = std::all_of(filter.begin(), filter.end(), [&](const auto& wanted) {
        auto found = library.properties.find(wanted.first);
        return found != library.properties.end() && found->second == wanted.second;
      });
      if (!passes) continue;
      libraries.Push({QN::Guid::Parse(library.id), library.name, library.version, ToProperties(library.properties),
                      library.lockedBy});
    }
  });
}

void OrvaneClient::GetLibraryVersion(const QN::Guid& library, int64_t& version) {
  // Assigned from the call's result, so a refusal leaves the caller's `version` as it was.
  version = CallLoggedIn("GetLibraryVersion", {Key(library)},
                         [&](ServerSim::Server& server, ServerSim::Module&, ServerSim::User&) {
                           return static_cast<int64_t>(RequireLibrary(server.libraries.Find(Key(library))).version);
                         });
}

void OrvaneClient::GetLibraryItemList(const QN::Guid& library, const LibraryFilter& filter,
                                      QN::PagedArray<LibraryPartInfo, 8>& items) {
  // Only the prefix is named in the call's arguments; the filter's properties are applied inside
  // the lambda.
  CallLoggedIn("GetLibraryItemList", {Key(library), filter.idPrefix},
               [&](ServerSim::Server& server, ServerSim::Module&, ServerSim::User&) {
                 for (const ServerSim::LibraryItem& item : RequireLibrary(server.libraries.Find(Key(library))).items) {
                   if (!Passes(item, filter)) continue;
                   items.Push({OrvaneLibraryItemId(item.id), ToProperties(item.properties), item.version,
                               item.bytes->size(), item.lockedBy});
                 }
               });
}

void OrvaneClient::GetLibraryItem(const QN::Guid& library, const OrvaneLibraryItemId& item,
                                  LibraryProperties& properties, QN::OChannelX& content, uint32_t& size) {
  // Holds a share of the stored content, so it can be written after the call has returned even if
  // the item is replaced or deleted meanwhile.
  std::shared_ptr<const std::string> bytes;
  CallLoggedIn("GetLibraryItem", {Key(library), item.GetText()},
               [&](ServerSim::Server& server, ServerSim::Module&, ServerSim::User&) {
                 const ServerSim::LibraryItem& stored =
                     RequireItem(RequireLibrary(server.libraries.Find(Key(library))), item);
                 // Entries are added to what the caller passed in, so keys the item does not have
                 // remain.
                 for (const auto& [key, value] : stored.properties) properties.Put(key, value);
                 bytes = stored.bytes;
               });
  // The bytes travel outside the world's lock.
  content.Write(bytes->data(), bytes->size());
  content.Flush();
  // Set last, so a write that throws leaves the caller's `size` unchanged.
  size = static_cast<uint32_t>(bytes->size());
}

void OrvaneClient::IsLockableLibraryPart(const QN::Guid& library, const OrvaneLibraryItemId& item, bool& lockable,
                                         LibraryLockConflict& conflict) {
  CallLoggedIn("IsLockableLibraryPart", {Key(library), item.GetText()},
               [&](ServerSim::Server& server, ServerSim::Module&, ServerSim::User&) {
                 ServerSim::Library& stored = RequireLibrary(server.libraries.Find(Key(library)));
                 QN::PagedArray<LibraryLockConflict, 8> conflicts;
                 // The part is required even when the library's lock alone would decide, so an
                 // unknown item is refused and not reported as locked.
                 AddConflicts(stored, &RequireItem(stored, item), login_, conflicts);
                 lockable = conflicts.IsEmpty();
                 // When both the library and the part are held by others, the library's lock is
                 // the one reported. `conflict` is not touched when the part is lockable.
                 if (!lockable) conflict = conflicts.GetFirst();
               });
}

void OrvaneClient::IsLockableLibraryParts(const LibraryParts& parts, bool& lockable,
                                          QN::PagedArray<LibraryLockConflict, 8>& conflicts) {
  CallLoggedIn("IsLockableLibraryParts", PartArguments(parts),
               [&](ServerSim::Server& server, ServerSim::Module&, ServerSim::User&) {
                 // The caller's array may already hold entries, so only growth counts. Arriving
                 // with 2 conflicts and leaving with 2 means lockable; leaving with 3 does not. A
                 // library held by another user is added once for each of its listed parts.
                 size_t before = conflicts.GetSize();
                 ForEachPart(server.libraries, parts, [&](ServerSim::Library& stored, ServerSim::LibraryItem& part) {
                   AddConflicts(stored, &part, login_, conflicts);
                 });
                 lockable = conflicts.GetSize() == before;
               });
}

void OrvaneClient::IsLockedLibraryPart(const QN::Guid& library, const OrvaneLibraryItemId& item, bool& locked) {
  locked = CallLoggedIn("IsLockedLibraryPart", {Key(library), item.GetText()},
                        [&](ServerSim::Server& server, ServerSim::Module&, ServerSim::User&) {
                          ServerSim::Library& stored = RequireLibrary(server.libraries.Find(Key(library)));
                          // Anyone's lock counts here, the caller's own included, unlike in the
                          // conflict checks. The item is looked up first, so an unknown one is
                          // refused even in a locked library.
                          return !RequireItem(stored, item).lockedBy.IsEmpty() || !stored.lockedBy.IsEmpty();
                        });
}

void OrvaneClient::GetLibraryChanges(int64_t fromVersion, const QN::Guid& library, OrvaneLibraryDeltaInterface& changes,
                                     const LibraryFilter& filter, const IO::Location& root, OV::ProgressBarInterface*) {
  // The changes are collected under the world's lock and delivered after it is released, so the
  // change set's channels do not hold up the world. Later changes to the library do not alter the
  // collected list.
  std::vector<Change> found = CallLoggedIn(
      "GetLibraryChanges", {Key(library), QN::UniString::Printf("%lld", static_cast<long long>(fromVersion))},
      [&](ServerSim::Server& server, ServerSim::Module&, ServerSim::User&) {
        return CollectChanges(RequireLibrary(server.libraries.Find(Key(library))), fromVersion, filter);
      });
  for (const Change& change : found) {
    OrvaneLibraryItemId id(change.id);
    if (change.kind == 3) {
      changes.AddDeletedItem(DeletedItem(library, id));
      continue;
    }
    // Building the item writes its content first, so the change set only learns of items whose
    // content is in place. If a write throws, the items before it have already been added.
    NewItem item(library, id, ToProperties(change.properties), WriteChangedContent(changes, change, root));
    if (change.kind == 1) {
      changes.AddNewItem(item);
    } else {
      // NewItem serves as the carrier for both kinds; a modified item takes over the same four
      // values.
      changes.AddModifiedItem(ModifiedItem(item.library, item.itemId, item.properties, item.content));
    }
  }
}

void OrvaneClient::CreateLibrary(const QN::UniString& name, const LibraryProperties& properties, QN::Guid& library) {
  // The id is chosen on the client, and `library` receives it only once the call has succeeded.
  const QN::Guid created = QN::Guid::Generate();
  const QN::UniString transaction = OpenLibraryTransaction();
  CallLoggedIn("CreateLibrary", {name}, [&](ServerSim::Server& server, ServerSim::Module&, ServerSim::User&) {
    ServerSim::Library stored;
    stored.id = Key(created);
    stored.name = name;
    stored.properties = ToStored(properties);
    // The new library goes into the transaction's changed list and not into the server's own list,
    // where GetLibraries would see it before the commit.
    server.libraries.openTransactions[transaction].changed.push_back(std::move(stored));
  });
  library = created;
}

void OrvaneClient::DeleteLibrary(const QN::Guid& library, bool& deleted) {
  const QN::UniString transaction = OpenLibraryTransaction();
  deleted = CallLoggedIn(
      "DeleteLibrary", {Key(library)}, [&](ServerSim::Server& server, ServerSim::Module&, ServerSim::User&) {
        // Does not use ChangeLibrary because a missing library is answered with false here, while
        // ChangeLibrary would refuse it.
        if (server.libraries.FindForWrite(transaction, Key(library)) == nullptr) return false;
        ServerSim::LibraryTransaction& changes = server.libraries.openTransactions[transaction];
        // The transaction's copy is removed, so the library is not listed as both changed and
        // deleted when the commit comes.
        std::erase_if(changes.changed, [&](const ServerSim::Library& copy) { return copy.id == Key(library); });
        changes.deleted.push_back(Key(library));
        return true;
      });
}

void OrvaneClient::UpdateLibrary(const QN::Guid& library, const QN::UniString& name,
                                 const LibraryProperties& properties) {
  ChangeLibrary("UpdateLibrary", library, {name}, [&](ServerSim::Library& stored) {
    stored.name = name;
    // Replaces the whole set instead of merging. With a=1 and b=2 stored, passing only a=3 leaves
    // a=3 and no b.
    stored.properties = ToStored(properties);
  });
}

void OrvaneClient::PutLibraryItem(const QN::Guid& library, const OrvaneLibraryItemId& item,
                                  const LibraryProperties& properties, QN::IChannelX& content, uint32_t size,
                                  OV::ProgressBarInterface*) {
  // Read before the call and before a transaction is opened, so a failing channel changes nothing
  // and the world's lock is not held while reading.
  std::string bytes = ReadContent(content, size);
  ChangeLibrary("PutLibraryItem", library, {item.GetText()}, [&](ServerSim::Library& stored) {
    stored.PutItem(MakeItem(item.GetText(), properties, std::move(bytes)));
  });
}

void OrvaneClient::DeleteLibraryItem(const QN::Guid& library, const OrvaneLibraryItemId& item) {
  ChangeLibrary("DeleteLibraryItem", library, {item.GetText()}, [&](ServerSim::Library& stored) {
    // A single deletion insists that the item exists; PutLibraryChanges ignores the same result.
    if (!stored.DeleteItem(item.GetText())) Refuse(ResponseCode::ItemNotFound);
  });
}

void OrvaneClient::LockLibrary(const QN::Guid& library, bool& locked,
                               QN::PagedArray<LibraryLockConflict, 8>& conflicts) {
  locked =
      CallLoggedIn("LockLibrary", {Key(library)}, [&](ServerSim::Server& server, ServerSim::Module&, ServerSim::User&) {
        ServerSim::Library& stored = RequireLibrary(server.libraries.Find(Key(library)));
        size_t before = conflicts.GetSize();
        // Passing no item makes the check cover the library's lock and those of all its parts.
        AddConflicts(stored, nullptr, login_, conflicts);
        // The conflicts found stay in the caller's array as the reason for the false answer.
        if (conflicts.GetSize() != before) return false;
        // Also reached when the user already holds the lock, so locking again succeeds. Part locks
        // the user holds are left in place.
        stored.lockedBy = login_;
        return true;
      });
}

void OrvaneClient::UnLockLibrary(const QN::Guid& library) {
  CallLoggedIn("UnLockLibrary", {Key(library)}, [&](ServerSim::Server& server, ServerSim::Module&, ServerSim::User&) {
    ServerSim::Library& stored = RequireLibrary(server.libraries.Find(Key(library)));
    // Releasing an unlocked library is accepted. Only the library's own lock is cleared, and locks
    // on its parts remain.
    if (!stored.lockedBy.IsEmpty() && stored.lockedBy != login_) Refuse(ResponseCode::LockHeld);
    stored.lockedBy.Clear();
  });
}

void OrvaneClient::ForceUnlockLibrary(const QN::Guid& library, const QN::Array<QN::UniString>& users) {
  std::vector<QN::UniString> arguments{Key(library)};
  arguments.insert(arguments.end(), users.begin(), users.end());
  CallLoggedIn("ForceUnlockLibrary", std::move(arguments),
               [&](ServerSim::Server& server, ServerSim::Module&, ServerSim::User&) {
                 ServerSim::Library& stored = RequireLibrary(server.libraries.Find(Key(library)));
                 // The holder is compared with the listed users and not with the caller's login,
                 // so this can release locks of others. A lock held by someone not listed stays.
                 if (users.Contains(stored.lockedBy)) stored.lockedBy.Clear();
                 for (ServerSim::LibraryItem& item : stored.items) {
                   if (users.Contains(item.lockedBy)) item.lockedBy.Clear();
                 }
               });
}

void OrvaneClient::LockLibraryPart(const QN::Guid& library, const OrvaneLibraryItemId& item, bool& locked,
                                   LibraryLockConflict& conflict) {
  LibraryParts parts;
  // A list of one part lets ForEachPart do the lookups and refusals.
  parts.Put(library, {item});
  QN::PagedArray<LibraryLockConflict, 8> conflicts;
  // Set before the call, so the caller sees false when the call throws.
  locked = false;
  CallLoggedIn("LockLibraryPart", {Key(library), item.GetText()},
               [&](ServerSim::Server& server, ServerSim::Module&, ServerSim::User&) {
                 ForEachPart(server.libraries, parts, [&](ServerSim::Library& stored, ServerSim::LibraryItem& part) {
                   AddConflicts(stored, &part, login_, conflicts);
                   locked = conflicts.IsEmpty();
                   // Check and lock happen in the same visit, which is enough for a single part.
                   // LockLibraryParts needs two passes.
                   if (locked) part.lockedBy = login_;
                 });
               });
  // After a normal return, `locked` can be false only because a conflict was added, so there is a
  // first one to take.
  if (!locked) conflict = conflicts.GetFirst();
}

void OrvaneClient::UnLockLibraryPart(const QN::Guid& library, const OrvaneLibraryItemId& item) {
  LibraryParts parts;
  parts.Put(library, {item});
  // The world therefore admits this call under the name "UnLockLibraryParts", which matters for
  // faults set by operation name.
  UnLockLibraryParts(parts);
}

void OrvaneClient::LockLibraryParts(const LibraryParts& parts, bool& locked,
                                    QN::PagedArray<LibraryLockConflict, 8>& conflicts) {
  locked = CallLoggedIn(
      "LockLibraryParts", PartArguments(parts), [&](ServerSim::Server& server, ServerSim::Module&, ServerSim::User&) {
        size_t before = conflicts.GetSize();
        // The first pass only looks. It also meets any unknown library or item, so a refusal comes
        // before the first lock is set.
        ForEachPart(server.libraries, parts, [&](ServerSim::Library& stored, ServerSim::LibraryItem& part) {
          AddConflicts(stored, &part, login_, conflicts);
        });
        if (conflicts.GetSize() != before) return false;
        // Both passes run in one call under the world's lock, so no other client can take a part
        // in between. If the second of two parts is held by another user, this line is not reached
        // and the first stays unlocked.
        ForEachPart(server.libraries, parts,
                    [&](ServerSim::Library&, ServerSim::LibraryItem& part) { part.lockedBy = login_; });
        return true;
      });
}

void OrvaneClient::UnLockLibraryParts(const LibraryParts& parts) {
  CallLoggedIn("UnLockLibraryParts", PartArguments(parts),
               [&](ServerSim::Server& server, ServerSim::Module&, ServerSim::User&) {
                 // A first pass without changes, so one part held by another user refuses the
                 // request before any lock is released. Parts that are not locked are accepted.
                 ForEachPart(server.libraries, parts, [&](ServerSim::Library&, ServerSim::LibraryItem& part) {
                   if (!part.lockedBy.IsEmpty() && part.lockedBy != login_) Refuse(ResponseCode::LockHeld);
                 });
                 ForEachPart(server.libraries, parts,
                             [&](ServerSim::Library&, ServerSim::LibraryItem& part) { part.lockedBy.Clear(); });
               });
}

void OrvaneClient::PutLibraryChanges(const QN::Guid& library, OrvaneLibraryDeltaInterface& changes,
                                     OV::ProgressBarInterface*) {
  // Every content is read before anything changes, so a change set with an unreadable file changes nothing.
  std::vector<ReadItem> read;
  QN::PagedArray<NewItem, 8> added;
  changes.GetNewItems(&added);
  ReadChangedItems(changes, added, read);
  QN::PagedArray<ModifiedItem, 8> modified;
  changes.GetModifiedItems(&modified);
  ReadChangedItems(changes, modified, read);
  QN::PagedArray<DeletedItem, 8> deleted;
  changes.GetDeletedItems(&deleted);
  // All items go through a single call, so a fault or an unknown library stops the whole set and
  // not just part of it.
  ChangeLibrary("PutLibraryChanges", library, {}, [&](ServerSim::Library& stored) {
    for (ReadItem& item : read) stored.PutItem(MakeItem(item.id, item.properties, std::move(item.bytes)));
    // Runs after the puts, so an id listed both as changed and as deleted ends up deleted. The
    // result is ignored, so deleting an item the library does not have is no error.
    for (const DeletedItem& item : deleted) stored.DeleteItem(item.itemId.GetText());
  });
}

void OrvaneClient::LibraryCommit() {
  CallLoggedIn("LibraryCommit", {}, [&](ServerSim::Server& server, ServerSim::Module&, ServerSim::User&) {
    // Without a transaction the call is still admitted and the login still checked, so it can fail
    // even with nothing to commit.
    if (!libraryTransaction_.IsEmpty()) server.libraries.Commit(libraryTransaction_);
  });
  // Reached only when the call succeeded. After a failure the id is kept, so the commit can be
  // tried again with the same changes.
  libraryTransaction_.Clear();
}

}  // namespace Orvane::Client
