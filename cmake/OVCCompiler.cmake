# Compiler settings shared by every target: warnings, sanitizers, ccache.
find_program(OVC_CCACHE ccache)
if(OVC_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${OVC_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${OVC_CCACHE})
endif()

add_compile_options(-Wall -Wextra -Wpedantic)

# Sources are compiled a few at a time in one unit (a unity build): they share most of what they include, and
# the standard library's headers and the sanitizers' code for what they instantiate are compiled once per unit,
# not once per file, which takes about a third of the time. Configure with -DCMAKE_UNITY_BUILD=OFF for a unit
# per file. A source that gives a name of its own file's (a constant, a helper, an alias) that another source
# of its target gives to something else is compiled alone: see ovc_compile_alone.
if(NOT DEFINED CMAKE_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
endif()
set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # A type of a file's anonymous namespace is then "defined in an included file", which is what
  # -Wsubobject-linkage is about; in a unit it is one definition, as it was in its file.
  add_compile_options(-Wno-subobject-linkage)
endif()

# ovc_compile_alone(file...): each file is compiled in a unit of its own (paths relative to the calling folder).
function(ovc_compile_alone)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_compile_options(-Wthread-safety)
endif()

set(OVC_SANITIZE "" CACHE STRING "Sanitizers to build with: address-undefined, thread, fuzzer, or empty")
# OVC_SANITIZE_LINK_OPTIONS: what a program linking these libraries needs for their sanitizer runtime; the
# installed package hands it on to a host.
if(OVC_SANITIZE STREQUAL "address-undefined")
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  set(OVC_SANITIZE_LINK_OPTIONS -fsanitize=address,undefined)
elseif(OVC_SANITIZE STREQUAL "fuzzer")
  # libFuzzer instrumentation for every library; the fuzz targets add -fsanitize=fuzzer when they link.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  set(OVC_SANITIZE_LINK_OPTIONS -fsanitize=address,undefined)
elseif(OVC_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  set(OVC_SANITIZE_LINK_OPTIONS -fsanitize=thread)
endif()
add_link_options(${OVC_SANITIZE_LINK_OPTIONS})
