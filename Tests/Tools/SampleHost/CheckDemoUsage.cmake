# A command line the demo does not take (an option it does not have, more than two paths) ends with exit code 2 and
# the usage on standard error, nothing else; the README tells that exit code with the others.
foreach(arguments "-x" "a.json;pictures;more")
  execute_process(COMMAND ${DEMO} ${arguments} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors
                  TIMEOUT 60)
  if(NOT result EQUAL 2 OR NOT output STREQUAL "" OR NOT errors MATCHES "^Usage: ovclient-demo ")
    message(SEND_ERROR "ovclient-demo ${arguments}: exit code ${result}:\n${output}\n${errors}")
  endif()
endforeach()
file(READ ${README} readme)
string(REGEX REPLACE "[ \n]+" " " readme "${readme}")
if(NOT readme MATCHES "exits with 2, after its usage on standard error")
  message(SEND_ERROR "README.md does not tell exit code 2")
endif()
