# Runs the demo twice in a row with a fresh folder: both runs open the project through the open dialog, and
# the second finds the project column as wide as the first run left it (the dialog library's user data
# outlives a run).
file(REMOVE_RECURSE ${FOLDER})
foreach(run first second)
  execute_process(COMMAND ${DEMO} ${SCENARIO} ${FOLDER} RESULT_VARIABLE result OUTPUT_VARIABLE output
                  ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "The ${run} run failed (${result}):\n${output}\n${errors}")
  endif()
  if(NOT output MATCHES "the write connection's check: result 0, presence online")
    message(FATAL_ERROR "The ${run} run did not open the project:\n${output}")
  endif()
  set(${run}_output "${output}")
endforeach()
if(NOT first_output MATCHES "its project column is [0-9]+ pixels wide \\(the default\\)")
  message(FATAL_ERROR "The first run did not start from the default widths:\n${first_output}")
endif()
if(NOT second_output MATCHES "its project column is 142 pixels wide \\(as an earlier run left it\\)")
  message(FATAL_ERROR "The second run did not find the widths the first left:\n${second_output}")
endif()
