# Sources of Sources/ that only the later build has, relative to Sources/. Configuring fails when one of
# them does not exist, so a renamed file cannot slip back into the earlier build.
set(OVC_LATER_ONLY_SOURCES
    # The later manager's repository of either generation; the earlier manager holds one of each itself.
    ManagementCore/ProjectRepositoryInterface.cpp
    # The library's own link file and connection test; the earlier build takes the communication library's
    # (its headers below EarlierRelease/ServerAccess/ name them as the later classes).
    ServerAccess/ConnectionTest.cpp
    ServerAccess/ServerShortcutData.cpp)
