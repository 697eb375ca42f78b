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

# Sets `out` to a picture folder below FOLDER whose path is `length` bytes long, and makes it.
function(long_picture_folder length out)
  set(path ${FOLDER}/long-${length})
  string(REPEAT "x" 200 part)
  string(LENGTH "${path}" used)
  math(EXPR most "${length} - 203")
  while(used LESS_EQUAL most)
    string(APPEND path "/${part}")
    string(LENGTH "${path}" used)
  endwhile()
  math(EXPR rest "${length} - ${used} - 1")
  string(REPEAT "y" ${rest} last)
  set(path "${path}/${last}")
  file(MAKE_DIRECTORY ${path})
  set(${out} ${path} PARENT_SCOPE)
endfunction()

# A picture folder whose path is so long that the monitoring cache's files pass the system's limit of 4095 bytes:
# the cache's temporary file cannot be made (the flush fails), or its performance file cannot be looked at (the
# flush writes nothing). Every other file of the demo still fits.
long_picture_folder(4005 pictures)
check_demo_fails("a flush of the monitoring cache that fails" ${SCENARIO} ${pictures} 60
  "The scene \"opening\" cannot go on: the monitoring cache of office-server cannot be written: Cannot open the file for writing: [^\n]*/performance.che")
long_picture_folder(4018 pictures)
check_demo_fails("a flush of the monitoring cache that writes nothing" ${SCENARIO} ${pictures} 60
  "The scene \"opening\" cannot go on: the monitoring cache of office-server cannot be written: its file performance.che cannot be reached: its path is too long, or passes through too many links")
