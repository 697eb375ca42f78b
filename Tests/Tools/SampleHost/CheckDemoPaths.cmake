# scripts/demo run from another folder: the scenario and the picture folder are taken from the folder the user
# stands in, not from the checkout. The script runs from a copy of the checkout whose set-up and build do nothing
# (a "cmake" on the PATH that does nothing) and whose release program is the one this build made.
file(REMOVE_RECURSE ${FOLDER})
set(checkout ${FOLDER}/checkout)
set(user ${FOLDER}/somewhere/else)
file(MAKE_DIRECTORY ${checkout}/scripts ${checkout}/build/release/bin ${FOLDER}/tools ${user})
file(COPY ${SOURCE}/scripts/demo DESTINATION ${checkout}/scripts)
file(WRITE ${checkout}/scripts/setup "#!/bin/sh\nexit 0\n")
file(WRITE ${FOLDER}/tools/cmake "#!/bin/sh\nexit 0\n")
file(CHMOD ${checkout}/scripts/setup ${FOLDER}/tools/cmake PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
file(CREATE_LINK ${DEMO} ${checkout}/build/release/bin/ovclient-demo SYMBOLIC)
file(COPY_FILE ${SCENARIO} ${user}/my.json)

function(run_demo)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "PATH=${FOLDER}/tools:$ENV{PATH}" ${checkout}/scripts/demo ${ARGN}
                  WORKING_DIRECTORY ${user} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "scripts/demo ${ARGN} failed (${result}):\n${output}\n${errors}")
  endif()
endfunction()

run_demo(my.json pictures)
if(NOT EXISTS ${user}/pictures/dialog-32420-1.png)
  message(FATAL_ERROR "No pictures in ${user}/pictures")
endif()
run_demo(my.json)
if(NOT EXISTS ${user}/ovclient-demo-pictures/dialog-32420-1.png)
  message(FATAL_ERROR "The default picture folder is not in the folder the demo was run from")
endif()
file(GLOB in_checkout LIST_DIRECTORIES true ${checkout}/*pictures*)
if(in_checkout)
  message(FATAL_ERROR "Pictures went into the checkout: ${in_checkout}")
endif()
