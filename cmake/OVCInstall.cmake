# What `cmake --install` puts in a prefix for a host application: the library (and the earlier build when it
# is built), the platform libraries they load, the headers a host includes, and the package configuration
# that `find_package(OVClient CONFIG REQUIRED)` reads, with the imported target OVClient::OVClient
# (OVClient::OVClientEarlier beside it). The simulated servers are installed as a library the platform
# libraries load, never as a target or headers a host links or includes; the test drivers' headers stay out.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

get_property(ovc_platform_libraries GLOBAL PROPERTY OVC_PLATFORM_LIBRARIES)
set(ovc_exported ${ovc_platform_libraries})
list(REMOVE_ITEM ovc_exported ${OVC_RUNTIME_ONLY_LIBRARIES})
set(ovc_libraries OVClient)
if(TARGET OVClientEarlier)
  list(APPEND ovc_libraries OVClientEarlier)
endif()

# Installed libraries find each other in their own folder.
set_target_properties(${ovc_libraries} ${ovc_platform_libraries} PROPERTIES INSTALL_RPATH "$ORIGIN")

# A library built with sanitizers needs their runtime in the program that loads it.
if(OVC_SANITIZE_LINK_OPTIONS)
  foreach(library IN LISTS ovc_libraries)
    target_link_options(${library} INTERFACE $<INSTALL_INTERFACE:${OVC_SANITIZE_LINK_OPTIONS}>)
  endforeach()
endif()

install(TARGETS ${ovc_libraries} ${ovc_exported} EXPORT OVClientTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS ${OVC_RUNTIME_ONLY_LIBRARIES} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(EXPORT OVClientTargets NAMESPACE OVClient:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/OVClient)

install(DIRECTORY ${PROJECT_SOURCE_DIR}/Sources/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/OVClient
        FILES_MATCHING PATTERN "*.hpp" PATTERN EarlierRelease EXCLUDE)
if(TARGET OVClientEarlier)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/Sources/EarlierRelease/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/OVClientEarlier
          FILES_MATCHING PATTERN "*.hpp")
endif()
foreach(library IN LISTS ovc_exported)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/Platform/${library}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/OVClient/Platform
          FILES_MATCHING PATTERN "*.hpp" PATTERN "*.h" PATTERN Testing EXCLUDE)
endforeach()

# The pictures the library reads from the application folder; a host copies them beside its program.
install(FILES ${PROJECT_SOURCE_DIR}/Resources/Pictures/gauge.png ${PROJECT_SOURCE_DIR}/Resources/Pictures/gaugepntr.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/OVClient)

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/OVClientConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/OVClientConfig.cmake
                              INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/OVClient)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/OVClientConfigVersion.cmake COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/OVClientConfig.cmake ${PROJECT_BINARY_DIR}/OVClientConfigVersion.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/OVClient)
