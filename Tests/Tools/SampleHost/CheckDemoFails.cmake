# Runs the demo (DEMO) on the scenario `scenario` with the picture folder `pictures`, for at most `seconds`, and
# checks that it ends with exit code `code` and that its standard error is empty for exit code 0, else the one
# line `line` matches; each failure is reported under `name`. Leaves the demo's standard output in `output`, and
# in `ended` whether both checks held, in the caller's scope.
function(check_demo_ends name scenario pictures seconds code line)
  execute_process(COMMAND ${DEMO} ${scenario} ${pictures} RESULT_VARIABLE result OUTPUT_VARIABLE output
                  ERROR_VARIABLE errors TIMEOUT ${seconds})
  set(output "${output}" PARENT_SCOPE)
  set(ended FALSE PARENT_SCOPE)
  if(NOT result EQUAL code)
    message(SEND_ERROR "${name}: exit code ${result}, not ${code}:\n${output}\n${errors}")
  elseif(code EQUAL 0 AND NOT errors STREQUAL "")
    message(SEND_ERROR "${name}: standard error is not empty:\n${errors}")
  elseif(NOT code EQUAL 0 AND NOT errors MATCHES "^${line}\n$")
    message(SEND_ERROR "${name}: standard error is not the one line\n  ${line}\nbut\n  ${errors}")
  else()
    set(ended TRUE PARENT_SCOPE)
  endif()
endfunction()

# check_demo_ends with exit code 1 and the one line `line`.
function(check_demo_fails name scenario pictures seconds line)
  check_demo_ends("${name}" "${scenario}" "${pictures}" ${seconds} 1 "${line}")
  set(output "${output}" PARENT_SCOPE)
  set(ended ${ended} PARENT_SCOPE)
endfunction()

# check_demo_ends with exit code 0 and nothing on standard error.
function(check_demo_succeeds name scenario pictures seconds)
  check_demo_ends("${name}" "${scenario}" "${pictures}" ${seconds} 0 "")
  set(output "${output}" PARENT_SCOPE)
  set(ended ${ended} PARENT_SCOPE)
endfunction()
