# Runs the demo (DEMO) on the scenario `scenario` with the picture folder `pictures`, for at most `seconds`, and
# checks that it ends with exit code 1 and that its standard error is the one line `line` matches; each failure
# is reported under `name`. Leaves the demo's standard output in `output`, and in `ended` whether both checks
# held, in the caller's scope.
function(check_demo_fails name scenario pictures seconds line)
  execute_process(COMMAND ${DEMO} ${scenario} ${pictures} RESULT_VARIABLE result OUTPUT_VARIABLE output
                  ERROR_VARIABLE errors TIMEOUT ${seconds})
  set(output "${output}" PARENT_SCOPE)
  set(ended FALSE PARENT_SCOPE)
  if(NOT result EQUAL 1)
    message(SEND_ERROR "${name}: exit code ${result}, not 1:\n${output}\n${errors}")
  elseif(NOT errors MATCHES "^${line}\n$")
    message(SEND_ERROR "${name}: standard error is not the one line\n  ${line}\nbut\n  ${errors}")
  else()
    set(ended TRUE PARENT_SCOPE)
  endif()
endfunction()
