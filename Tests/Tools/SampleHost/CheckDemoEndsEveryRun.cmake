# Runs the demo where it cannot do its work: each run ends with exit code 1 and one line on standard error that
# says why, never with an abort or a hang, and loses nothing of the user's.
file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER})

# Runs the demo on `scenario` with the picture folder `pictures` and checks that it ends with exit code 1 and
# that standard error matches `expected`.
function(check_ends name scenario pictures expected)
  execute_process(COMMAND ${DEMO} ${scenario} ${pictures} RESULT_VARIABLE result OUTPUT_VARIABLE output
                  ERROR_VARIABLE errors TIMEOUT 60)
  if(NOT result EQUAL 1)
    message(SEND_ERROR "${name}: exit code ${result}, not 1:\n${output}\n${errors}")
  elseif(NOT errors MATCHES "${expected}")
    message(SEND_ERROR "${name}: standard error does not say\n  ${expected}\nbut\n  ${errors}")
  endif()
endfunction()

# A "data" folder of the user's own in the picture folder stays as it is.
file(WRITE ${FOLDER}/mine/data/plan.txt "the user's own")
check_ends("a data folder of the user's own" ${SCENARIO} ${FOLDER}/mine
  "^The demo keeps its data in [^\n]*/mine/data, which is there but was not made by the demo[^\n]*\n$")
if(NOT EXISTS ${FOLDER}/mine/data/plan.txt)
  message(SEND_ERROR "The demo removed the user's data folder")
endif()

# A picture folder that cannot be made.
file(WRITE ${FOLDER}/a-file "")
foreach(pictures ${FOLDER}/a-file ${FOLDER}/a-file/below /proc/ovclient-demo-pictures)
  check_ends("the picture folder ${pictures}" ${SCENARIO} ${pictures}
    "^The folder [^\n]* cannot be made: [^\n]*\n$")
endforeach()

file(READ ${SCENARIO} demo)
# A request that fails each time it is tried again: the user gives up after a few tries.
string(REPLACE [=["ProjectRepository.GetProjects", "hold": true]=]
               [=["ProjectRepository.GetProjects", "failure": "connection", "always": true]=] always "${demo}")
file(WRITE ${FOLDER}/always.json "${always}")
check_ends("a request that always fails" ${FOLDER}/always.json ${FOLDER}/always
  "^The scene \"sampleHost\" cannot go on: no module of office-server listed its projects: the user gives up: alert 32013 \"Cannot connect to Server.\" showed 3 times for one request; it is answered \"Cancel\"\n$")

# A call held where no waiting dialog shows to let it go: the watchdog ends the run.
string(REPLACE [=["ProjectRepository.GetProjects", "hold": true]=] [=["Connect", "hold": true]=] held "${demo}")
file(WRITE ${FOLDER}/held.json "${held}")
check_ends("a call held outside a waiting dialog" ${FOLDER}/held.json ${FOLDER}/held
  "^The run is stopped: the fault \"hold\" on office-server Connect has held a call for 10 s[^\n]*\n$")
