# ovc_add_test(NAME exe SOURCES ... LIBS ... [LABELS label...])
# Builds one GoogleTest program and registers each of its tests with CTest. Every test runs with TZ=UTC.
find_package(GTest REQUIRED)
include(GoogleTest)

# Every test program labelled "threads"; the ThreadSanitizer stage builds only these.
add_custom_target(ovc_threads_tests)

function(ovc_add_test)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} OVCTestSupport GTest::gtest GTest::gmock)
  set(labels ${ARG_LABELS})
  if(NOT labels)
    set(labels unit)
  endif()
  if("threads" IN_LIST labels)
    add_dependencies(ovc_threads_tests ${ARG_NAME})
  endif()
  gtest_discover_tests(${ARG_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${labels}" ENVIRONMENT "TZ=UTC" TIMEOUT 120)
endfunction()
