# The earlier build, OVClientEarlier: the library's sources less the later-only ones (LaterOnly.cmake) and
# less each source that a file at the same relative path below this folder replaces, plus every source
# below this folder. Its include path puts this folder first, so shared code that includes a replaced
# header gets the earlier one. Read from Sources/CMakeLists.txt, so CMAKE_CURRENT_SOURCE_DIR is Sources/.
set(ovc_earlier_folder ${CMAKE_CURRENT_SOURCE_DIR}/EarlierRelease)
include(${ovc_earlier_folder}/LaterOnly.cmake)
include(${ovc_earlier_folder}/Replaces.cmake)

set(ovc_earlier_sources ${ovc_sources})
foreach(later_only IN LISTS OVC_LATER_ONLY_SOURCES)
  set(path ${CMAKE_CURRENT_SOURCE_DIR}/${later_only})
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "LaterOnly.cmake names ${later_only}, which does not exist below Sources/")
  endif()
  list(REMOVE_ITEM ovc_earlier_sources ${path})
endforeach()

file(GLOB_RECURSE ovc_earlier_own CONFIGURE_DEPENDS ${ovc_earlier_folder}/*.cpp)
foreach(own IN LISTS ovc_earlier_own)
  file(RELATIVE_PATH relative ${ovc_earlier_folder} ${own})
  # A source of the same relative path is replaced; the others are the earlier build's own additions.
  list(REMOVE_ITEM ovc_earlier_sources ${CMAKE_CURRENT_SOURCE_DIR}/${relative})
endforeach()
# A replacement whose later file was renamed or removed would leave both forms in the earlier build.
foreach(replaced IN LISTS OVC_EARLIER_REPLACES)
  if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${replaced} OR NOT EXISTS ${ovc_earlier_folder}/${replaced})
    message(FATAL_ERROR "Replaces.cmake names ${replaced}, which is missing below Sources/ or EarlierRelease/")
  endif()
endforeach()

add_library(OVClientEarlier SHARED ${ovc_earlier_sources} ${ovc_earlier_own})
target_include_directories(OVClientEarlier BEFORE PUBLIC $<BUILD_INTERFACE:${ovc_earlier_folder}>
                                                         $<INSTALL_INTERFACE:include/OVClientEarlier>)
target_include_directories(OVClientEarlier PUBLIC $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}>
                                                  $<INSTALL_INTERFACE:include/OVClient>)
ovc_link_public(OVClientEarlier ${platform_libraries})
# A platform library the earlier build uses no symbol of (the XML parser's) is not among its needed ones.
target_link_options(OVClientEarlier PRIVATE -Wl,--as-needed)
target_compile_definitions(OVClientEarlier PRIVATE OVC_VERSION_TEXT="${PROJECT_VERSION}")
# Public: a header that differs by it (a dialog's items, a class's members) reads the same in the library and
# in the programs that link it.
target_compile_definitions(OVClientEarlier PUBLIC OVC_EARLIER_BUILD=1)
