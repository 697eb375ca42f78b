# Sources of Sources/ that a file at the same relative path below Sources/EarlierRelease/ replaces in the
# earlier build, relative to both folders. Configuring fails when either side does not exist.
set(OVC_EARLIER_REPLACES
    LibraryClient/LibraryItemSource.cpp
    ManagementCore/ProjectInterface.cpp
    ManagementCore/ProjectRepositoryManager.cpp
    # The signal client and observer the project member list is built on.
    Messaging/MemberSignalClient.hpp)
