# Runs the demo on its scenario with the host's login remembered from the start ("remembered": true in
# "opening"): the opening shows no login dialog, so the script the opening queued for one must go with the
# opening; the login dialog behind "Different user..." is the other user's, who logs in and finds the shared
# project. The run ends with exit code 0 and nothing on standard error (the dev build's AddressSanitizer stops a
# run whose script outlived its scene).
file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER})
include(${CMAKE_CURRENT_LIST_DIR}/CheckDemoFails.cmake)

file(READ ${SCENARIO} demo)
set(from [=["otherUser": ["ben", "ben-demo"] }]=])
string(FIND "${demo}" "${from}" found)
if(found EQUAL -1)
  message(FATAL_ERROR "The demo scenario has no ${from}")
endif()
string(REPLACE "${from}" [=["otherUser": ["ben", "ben-demo"], "remembered": true }]=] remembered "${demo}")
file(WRITE ${FOLDER}/remembered.json "${remembered}")
check_demo_succeeds("a login remembered from the start" ${FOLDER}/remembered.json ${FOLDER}/pictures 60)
if(ended AND NOT output MATCHES
   "the client settings remember anna from an earlier session\n(    [^\n]*\n)*    the open dialog [^\n]*showed\n")
  message(SEND_ERROR "The opening did not start from the remembered login:\n${output}")
endif()
if(ended AND output MATCHES "Opening \"Tower\"[^\n]*\n(    [^\n]*\n)*    the login dialog")
  message(SEND_ERROR "The opening showed a login dialog:\n${output}")
endif()
if(ended AND NOT output MATCHES "as ben:\n(    [^\n]*\n)*    the user logs in as ben\n(    [^\n]*\n)*    ben finds \"Tower Annex\"")
  message(SEND_ERROR "The other user did not log in and find the shared project:\n${output}")
endif()
