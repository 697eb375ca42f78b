# Compiler settings shared by every target: warnings, sanitizers, ccache.
find_program(OVC_CCACHE ccache)
if(OVC_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${OVC_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${OVC_CCACHE})
endif()

add_compile_options(-Wall -Wextra -Wpedantic)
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
