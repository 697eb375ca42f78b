# Adds every immediate subfolder that holds a CMakeLists.txt, in name order, so that a new library or test
# folder needs no edit of a shared CMake file.
function(ovc_add_subdirectories)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# The platform libraries that the others load but that a host never links: the simulated servers. They are
# linked in the build tree like any other; the installed package leaves them out of what it exports, and the
# installed libraries still load them (cmake/OVCInstall.cmake).
set(OVC_RUNTIME_ONLY_LIBRARIES ServerSim)

# Links target to libraries publicly; a runtime-only library is named for the build tree only.
function(ovc_link_public target)
  foreach(library IN LISTS ARGN)
    if(library IN_LIST OVC_RUNTIME_ONLY_LIBRARIES)
      set(library $<BUILD_INTERFACE:${library}>)
    endif()
    target_link_libraries(${target} PUBLIC ${library})
  endforeach()
endfunction()

# Declares a shared platform library from every .cpp below its folder; headers are included as
# <Namespace/Header.hpp> relative to the folder, which an installed package puts in include/OVClient/Platform.
# The library OVClient links every platform library. The files named after ALONE are compiled each in a unit
# of its own (ovc_compile_alone).
function(ovc_add_platform_library name)
  cmake_parse_arguments(ARG "" "" "LIBS;ALONE" ${ARGN})
  ovc_compile_alone(${ARG_ALONE})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} SHARED ${sources})
  target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}>
                                            $<INSTALL_INTERFACE:include/OVClient/Platform>)
  ovc_link_public(${name} ${ARG_LIBS})
  set_property(GLOBAL APPEND PROPERTY OVC_PLATFORM_LIBRARIES ${name})
endfunction()
