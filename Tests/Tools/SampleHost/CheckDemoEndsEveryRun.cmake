# Runs the demo where it cannot do its work: each run ends with exit code 1 and one line on standard error that
# says why, never with an abort or a hang, and loses nothing of the user's.
file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER})

include(${CMAKE_CURRENT_LIST_DIR}/CheckDemoFails.cmake)

# A "data" folder of the user's own in the picture folder stays as it is.
file(WRITE ${FOLDER}/mine/data/plan.txt "the user's own")
check_demo_fails("a data folder of the user's own" ${SCENARIO} ${FOLDER}/mine 60
  "The demo keeps its data in [^\n]*/mine/data, which is there but was not made by the demo[^\n]*")
if(NOT EXISTS ${FOLDER}/mine/data/plan.txt)
  message(SEND_ERROR "The demo removed the user's data folder")
endif()

# A picture folder that cannot be made.
file(WRITE ${FOLDER}/a-file "")
foreach(pictures ${FOLDER}/a-file ${FOLDER}/a-file/below /proc/ovclient-demo-pictures)
  check_demo_fails("the picture folder ${pictures}" ${SCENARIO} ${pictures} 60
    "The folder [^\n]* cannot be made: [^\n]*")
endforeach()

file(READ ${SCENARIO} demo)
# A request that fails each time it is tried again: the user gives up after a few tries.
string(REPLACE [=["ProjectRepository.GetProjects", "hold": true]=]
               [=["ProjectRepository.GetProjects", "failure": "connection", "always": true]=] always "${demo}")
file(WRITE ${FOLDER}/always.json "${always}")
check_demo_fails("a request that always fails" ${FOLDER}/always.json ${FOLDER}/always 60
  "The scene \"sampleHost\" cannot go on: no module of office-server listed its projects: the user gives up: alert 32013 \"Cannot connect to Server.\" showed 3 times for one request; it is answered \"Cancel\"")

# A call held where no waiting dialog shows to let it go: the watchdog ends the run.
string(REPLACE [=["ProjectRepository.GetProjects", "hold": true]=] [=["Connect", "hold": true]=] held "${demo}")
file(WRITE ${FOLDER}/held.json "${held}")
check_demo_fails("a call held outside a waiting dialog" ${FOLDER}/held.json ${FOLDER}/held 60
  "The run is stopped: the fault \"hold\" on office-server Connect has held a call for 10 s[^\n]*")
