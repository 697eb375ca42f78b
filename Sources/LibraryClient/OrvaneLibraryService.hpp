#pragma once

#include <cstdint>
#include <tuple>
#include <type_traits>

#include <IO/Location.hpp>
#include <OV/ProgressBarInterface.hpp>
#include <Orvane/Client/LibraryRecords.hpp>
#include <QN/Array.hpp>
#include <QN/Exceptions.hpp>
#include <QN/Guid.hpp>
#include <QN/IChannelX.hpp>
#include <QN/OChannelX.hpp>
#include <QN/UniString.hpp>

#include "LibraryClient/IOrvaneLibraryReadService.hpp"
#include "LibraryClient/IOrvaneLibraryWriteService.hpp"
#include "LibraryClient/OrvaneLibraryClient.hpp"
#include "LibraryClient/OrvaneLibraryDelta.hpp"

namespace OVC {

// One command class per operation of the library-part store, all made from this template: the operation's
// inputs are copied into the command when it is built, and the caller's variables for its results (and the
// property tables, content channels, change sets and progress display it names) are held by reference. The
// copy constructor copies the inputs and takes over the same references, so a copy writes its results into
// the same variables.
//
//   QN::HashTable<QN::UniString, QN::UniString> properties;
//   uint32_t size = 0;
//   OVC::OVLibGetLibraryItemService get(library, item, properties, content, size);
//   if (connection.Invoke(get)) { ... properties, content and size hold the item ... }
//
// Invoke: false at once, sending nothing, when the session is not authenticated; otherwise the operation
// on the session, false when it throws a QN::QNException (the server refused or failed it), else true.
// Exceptions of other kinds pass through. A command can run more than once; each run calls the server.
//
// REQUIRES: the held objects outlive every Invoke.
// The earlier build (OVC_EARLIER_BUILD) has 17 of the later build's 21 commands: no force-unlock and no
// part-set commands, and the locked-part test under its earlier name.
//
// Thread rules: one thread at a time.
template <typename Operation, typename Arguments = typename Operation::Arguments>
class OrvaneLibraryService;

template <typename Operation, typename... Args>
class OrvaneLibraryService<Operation, std::tuple<Args...>> : public Operation::Kind {
 public:
  // Each argument in the operation's order: a held one by reference, a copied one by const reference.
  explicit OrvaneLibraryService(std::conditional_t<std::is_reference_v<Args>, Args, const Args&>... arguments)
      : arguments_(arguments...) {}
  OrvaneLibraryService(const OrvaneLibraryService&) = default;
  OrvaneLibraryService& operator=(const OrvaneLibraryService&) = delete;
  ~OrvaneLibraryService() override = default;

  bool Invoke(OrvaneLibraryClient& session) override {
    if (!session.IsAuthenticated()) return false;
    try {
      std::apply([&](auto&... arguments) { (session.*Operation::call)(arguments...); }, arguments_);
    } catch (const QN::QNException&) {
      return false;
    }
    return true;
  }

 private:
  std::tuple<Args...> arguments_;
};

// The operations: the kind of command, its arguments in order (a reference type marks a held argument) and
// the protocol client's operation.
namespace LibraryOperations {

using Client = Orvane::Client::OrvaneClient;
using Properties = Orvane::Client::LibraryProperties;
using ItemId = Orvane::Client::OrvaneLibraryItemId;
using Filter = Orvane::Client::LibraryFilter;
using Parts = Orvane::Client::LibraryParts;
using Conflict = Orvane::Client::LibraryLockConflict;
using Conflicts = QN::PagedArray<Orvane::Client::LibraryLockConflict, 8>;
using Progress = OV::ProgressBarInterface*;

template <typename KindT, auto Call, typename... Args>
struct Operation {
  using Kind = KindT;
  using Arguments = std::tuple<Args...>;
  static constexpr auto call = Call;
};

template <auto Call, typename... Args>
using Read = Operation<IOrvaneLibraryReadService, Call, Args...>;
template <auto Call, typename... Args>
using Write = Operation<IOrvaneLibraryWriteService, Call, Args...>;

using GetLibraries = Read<&Client::GetLibraries, QN::PagedArray<Orvane::Client::LibraryInfo, 8>&, Properties&>;
using GetLibraryVersion = Read<&Client::GetLibraryVersion, QN::Guid, int64_t&>;
using GetLibraryItemList =
    Read<&Client::GetLibraryItemList, QN::Guid, Filter, QN::PagedArray<Orvane::Client::LibraryPartInfo, 8>&>;
using GetLibraryItem = Read<&Client::GetLibraryItem, QN::Guid, ItemId, Properties&, QN::OChannelX&, uint32_t&>;
using IsLockableLibraryPart = Read<&Client::IsLockableLibraryPart, QN::Guid, ItemId, bool&, Conflict&>;
#if !OVC_EARLIER_BUILD
using IsLockableLibraryParts = Read<&Client::IsLockableLibraryParts, Parts, bool&, Conflicts&>;
#endif
using IsLockedLibraryPart = Read<&Client::IsLockedLibraryPart, QN::Guid, ItemId, bool&>;
using GetLibraryChanges =
    Read<&Client::GetLibraryChanges, int64_t, QN::Guid, OrvaneLibraryDelta&, Filter, IO::Location, Progress>;
using CreateLibrary = Write<&Client::CreateLibrary, QN::UniString, Properties&, QN::Guid&>;
using DeleteLibrary = Write<&Client::DeleteLibrary, QN::Guid, bool&>;
using UpdateLibrary = Write<&Client::UpdateLibrary, QN::Guid, QN::UniString, Properties&>;
using PutLibraryItem =
    Write<&Client::PutLibraryItem, QN::Guid, ItemId, Properties&, QN::IChannelX&, uint32_t&, Progress>;
using DeleteLibraryItem = Write<&Client::DeleteLibraryItem, QN::Guid, ItemId>;
using LockLibrary = Write<&Client::LockLibrary, QN::Guid, bool&, Conflicts&>;
using UnLockLibrary = Write<&Client::UnLockLibrary, QN::Guid>;
#if !OVC_EARLIER_BUILD
using ForceUnlockLibrary = Write<&Client::ForceUnlockLibrary, QN::Guid, QN::Array<QN::UniString>>;
#endif
using LockLibraryPart = Write<&Client::LockLibraryPart, QN::Guid, ItemId, bool&, Conflict&>;
using UnLockLibraryPart = Write<&Client::UnLockLibraryPart, QN::Guid, ItemId>;
#if !OVC_EARLIER_BUILD
using LockLibraryParts = Write<&Client::LockLibraryParts, Parts, bool&, Conflicts&>;
using UnLockLibraryParts = Write<&Client::UnLockLibraryParts, Parts>;
#endif
using PutLibraryChanges = Write<&Client::PutLibraryChanges, QN::Guid, OrvaneLibraryDelta&, Progress>;

}  // namespace LibraryOperations

// Read commands.
using OVLibGetLibrariesService = OrvaneLibraryService<LibraryOperations::GetLibraries>;
using OVLibGetLibraryVersionService = OrvaneLibraryService<LibraryOperations::GetLibraryVersion>;
using OVLibGetLibraryItemListService = OrvaneLibraryService<LibraryOperations::GetLibraryItemList>;
using OVLibGetLibraryItemService = OrvaneLibraryService<LibraryOperations::GetLibraryItem>;
using OVLibIsLockableLibraryPartService = OrvaneLibraryService<LibraryOperations::IsLockableLibraryPart>;
#if OVC_EARLIER_BUILD
// The earlier build's name of the locked-part test: a class of its own, exported by that name.
class OVLibIIsLockedLibraryPartService : public OrvaneLibraryService<LibraryOperations::IsLockedLibraryPart> {
 public:
  using OrvaneLibraryService::OrvaneLibraryService;
  ~OVLibIIsLockedLibraryPartService() override;
};
#else
using OVLibIsLockableLibraryPartsService = OrvaneLibraryService<LibraryOperations::IsLockableLibraryParts>;
using OVLibIsLockedLibraryPartService = OrvaneLibraryService<LibraryOperations::IsLockedLibraryPart>;
#endif
using OVGetLibraryChangesService = OrvaneLibraryService<LibraryOperations::GetLibraryChanges>;
// Write commands.
using OVLibCreateLibraryService = OrvaneLibraryService<LibraryOperations::CreateLibrary>;
using OVLibDeleteLibraryService = OrvaneLibraryService<LibraryOperations::DeleteLibrary>;
using OVLibUpdateLibraryService = OrvaneLibraryService<LibraryOperations::UpdateLibrary>;
using OVLibPutLibraryItemService = OrvaneLibraryService<LibraryOperations::PutLibraryItem>;
using OVLibDeleteLibraryItemService = OrvaneLibraryService<LibraryOperations::DeleteLibraryItem>;
using OVLibLockLibraryService = OrvaneLibraryService<LibraryOperations::LockLibrary>;
using OVLibUnLockLibraryService = OrvaneLibraryService<LibraryOperations::UnLockLibrary>;
#if !OVC_EARLIER_BUILD
using OVLibForceUnlockLibraryService = OrvaneLibraryService<LibraryOperations::ForceUnlockLibrary>;
#endif
using OVLibLockLibraryPartService = OrvaneLibraryService<LibraryOperations::LockLibraryPart>;
using OVLibUnLockLibraryPartService = OrvaneLibraryService<LibraryOperations::UnLockLibraryPart>;
#if !OVC_EARLIER_BUILD
using OVLibLockLibraryPartsService = OrvaneLibraryService<LibraryOperations::LockLibraryParts>;
using OVLibUnLockLibraryPartsService = OrvaneLibraryService<LibraryOperations::UnLockLibraryParts>;
#endif
using OVPutLibraryChangesService = OrvaneLibraryService<LibraryOperations::PutLibraryChanges>;

}  // namespace OVC
