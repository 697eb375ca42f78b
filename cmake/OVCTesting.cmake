# ovc_add_test(NAME exe SOURCES ... LIBS ... [LABELS label...])
# Builds one GoogleTest program and registers each of its tests with CTest. Every test runs with TZ=UTC and
# with connections limited to this computer (OVC_LOOPBACK_ONLY=1, see IO::Socket::ConnectionPolicy). A program
# that links OVClient or OVClientEarlier starts with the library loaded but not attached
# (Tests/Support/LibraryStart). A program links one of the two, never both: they define the same symbols.
find_package(GTest REQUIRED)
include(GoogleTest)

# Every test program labelled "threads"; the ThreadSanitizer stage builds only these.
add_custom_target(ovc_threads_tests)

function(ovc_add_test)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  # Test files are compiled a few at a time in one unit, as every source is (cmake/OVCCompiler.cmake).
  set_target_properties(${ARG_NAME} PROPERTIES UNITY_BUILD_BATCH_SIZE 6)
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} OVCTestSupport GTest::gtest GTest::gmock)
  # Tests of the earlier build are named "Earlier.<suite>.<test>": a shared test file runs against both.
  set(prefix "")
  if("OVClient" IN_LIST ARG_LIBS)
    target_link_libraries(${ARG_NAME} PRIVATE OVCLibraryTestStart)
  elseif("OVClientEarlier" IN_LIST ARG_LIBS)
    target_link_libraries(${ARG_NAME} PRIVATE OVCEarlierLibraryTestStart)
    set(prefix "Earlier.")
  endif()
  set(labels ${ARG_LABELS})
  if(NOT labels)
    set(labels unit)
  endif()
  if("threads" IN_LIST labels)
    add_dependencies(ovc_threads_tests ${ARG_NAME})
  endif()
  gtest_discover_tests(${ARG_NAME}
    TEST_PREFIX "${prefix}"
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${labels}" ENVIRONMENT "TZ=UTC;OVC_LOOPBACK_ONLY=1" TIMEOUT 120)
endfunction()

# ovc_add_test_folder(PREFIX LIBS ... [ALONE file...])
# One test folder: every *Tests.cpp but the *ThreadTests.cpp builds <PREFIX>Tests; every *ThreadTests.cpp
# (tests that use threads or processes) builds <PREFIX>ThreadTests, labelled "threads" so that it also runs
# under ThreadSanitizer, but for the *AcrossProcessesThreadTests.cpp (tests with forked children), which build
# <PREFIX>AcrossProcessesThreadTests, labelled "threads" too: a forked child may start threads only when its
# parent ran no other thread at the fork (ThreadSanitizer refuses it otherwise), so they run in a program where
# no other test leaves a thread behind, also when the program runs whole. The files named after ALONE
# are compiled each in a unit of its own: they give a name of their own file's (a helper, an alias such as
# "using Dialog = ...") that another file of the folder gives to something else.
function(ovc_add_test_folder prefix)
  cmake_parse_arguments(ARG "" "" "LIBS;ALONE" ${ARGN})
  ovc_compile_alone(${ARG_ALONE})
  file(GLOB unit_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Tests.cpp)
  file(GLOB thread_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*ThreadTests.cpp)
  file(GLOB process_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*AcrossProcessesThreadTests.cpp)
  if(thread_tests)
    list(REMOVE_ITEM unit_tests ${thread_tests})
  endif()
  if(process_tests)
    list(REMOVE_ITEM thread_tests ${process_tests})
    ovc_add_test(NAME ${prefix}AcrossProcessesThreadTests SOURCES ${process_tests} LIBS ${ARG_LIBS} LABELS threads)
  endif()
  if(thread_tests)
    ovc_add_test(NAME ${prefix}ThreadTests SOURCES ${thread_tests} LIBS ${ARG_LIBS} LABELS threads)
  endif()
  if(unit_tests)
    ovc_add_test(NAME ${prefix}Tests SOURCES ${unit_tests} LIBS ${ARG_LIBS})
  endif()
endfunction()
