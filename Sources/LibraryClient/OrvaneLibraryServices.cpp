// The library exports every command of its build, as the host links them from it rather than making them.
#include "LibraryClient/OrvaneLibraryService.hpp"

namespace OVC {

namespace Operations = LibraryOperations;

// An explicit instantiation emits the members of the command class, the virtual Invoke included,
// into this translation unit. Only the operation is named: Arguments defaults to the operation's
// own tuple, which selects the partial specialization.
template class OrvaneLibraryService<Operations::GetLibraries>;
template class OrvaneLibraryService<Operations::GetLibraryVersion>;
template class OrvaneLibraryService<Operations::GetLibraryItemList>;
template class OrvaneLibraryService<Operations::GetLibraryItem>;
template class OrvaneLibraryService<Operations::IsLockableLibraryPart>;
// Needed in both builds: the later one names it by an alias, the earlier one derives
// OVLibIIsLockedLibraryPartService from it.
template class OrvaneLibraryService<Operations::IsLockedLibraryPart>;
template class OrvaneLibraryService<Operations::GetLibraryChanges>;
template class OrvaneLibraryService<Operations::CreateLibrary>;
template class OrvaneLibraryService<Operations::DeleteLibrary>;
template class OrvaneLibraryService<Operations::UpdateLibrary>;
template class OrvaneLibraryService<Operations::PutLibraryItem>;
template class OrvaneLibraryService<Operations::DeleteLibraryItem>;
template class OrvaneLibraryService<Operations::LockLibrary>;
template class OrvaneLibraryService<Operations::UnLockLibrary>;
template class OrvaneLibraryService<Operations::LockLibraryPart>;
template class OrvaneLibraryService<Operations::UnLockLibraryPart>;
template class OrvaneLibraryService<Operations::PutLibraryChanges>;
#if OVC_EARLIER_BUILD
// Defined here and not in the class, so that this translation unit holds the destructor that the
// header only declares.
OVLibIIsLockedLibraryPartService::~OVLibIIsLockedLibraryPartService() = default;
#else
// The header declares these four operations for the later build only, so naming them outside this
// branch would not compile in the earlier one.
template class OrvaneLibraryService<Operations::IsLockableLibraryParts>;
template class OrvaneLibraryService<Operations::ForceUnlockLibrary>;
template class OrvaneLibraryService<Operations::LockLibraryParts>;
template class OrvaneLibraryService<Operations::UnLockLibraryParts>;
#endif

}  // namespace OVC
