# Runs the demo with a picture folder it cannot use as it is: each run ends with exit code 1 and exactly one line on
# standard error that names the folder or file and why, and leaves everything of the user's as it was.
file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER})

include(${CMAKE_CURRENT_LIST_DIR}/CheckDemoFails.cmake)

# Checks that the file `path` still holds `content`.
function(check_kept path content)
  if(NOT EXISTS ${path})
    message(SEND_ERROR "The user's file ${path} is gone")
    return()
  endif()
  file(READ ${path} kept)
  if(NOT kept STREQUAL content)
    message(SEND_ERROR "The user's file ${path} was changed: ${kept}")
  endif()
endfunction()

# A picture folder whose name is not UTF-8: the library keeps paths as Unicode text, so its files would go to a
# second folder named with U+FFFD for the byte. It is refused before anything is made.
string(ASCII 255 byte)
check_demo_fails("a picture folder whose name is not UTF-8" ${SCENARIO} "${FOLDER}/pics-${byte}" 60
  "The picture folder [^\n]*/pics-[^\n]* cannot be used: its name is not UTF-8[^\n]*")
file(GLOB made LIST_DIRECTORIES true ${FOLDER}/*)
if(made)
  message(SEND_ERROR "The refused run made ${made}")
endif()

# A "data" entry that is a link or a file is named as what it is, and left as it is, as is what the link names.
file(WRITE ${FOLDER}/elsewhere/plan.txt "the user's own")
file(MAKE_DIRECTORY ${FOLDER}/linked)
file(CREATE_LINK ${FOLDER}/elsewhere ${FOLDER}/linked/data SYMBOLIC)
check_demo_fails("a data link" ${SCENARIO} ${FOLDER}/linked 60
  "The demo keeps its data in [^\n]*/linked/data, which is there but is a link, which the demo does not follow: [^\n]*")
check_kept(${FOLDER}/elsewhere/plan.txt "the user's own")
if(NOT IS_SYMLINK ${FOLDER}/linked/data)
  message(SEND_ERROR "The link ${FOLDER}/linked/data is gone")
endif()
file(WRITE ${FOLDER}/plain/data "the user's notes")
check_demo_fails("a data file" ${SCENARIO} ${FOLDER}/plain 60
  "The demo keeps its data in [^\n]*/plain/data, which is there but is a file, not a folder: [^\n]*")
check_kept(${FOLDER}/plain/data "the user's notes")

# A "user-data" folder of the user's own, without the demo's mark, and a "user-data" link are refused as "data" is,
# and nothing goes into them.
file(WRITE ${FOLDER}/theirs/user-data/OVCOpenProjectDialog.bin "the user's own")
check_demo_fails("a user-data folder of the user's own" ${SCENARIO} ${FOLDER}/theirs 60
  "The demo keeps the dialog library's user data in [^\n]*/theirs/user-data, which is there but was not made by the demo \\(it has no file made-by-ovclient-demo\\): [^\n]*")
check_kept(${FOLDER}/theirs/user-data/OVCOpenProjectDialog.bin "the user's own")
file(GLOB made ${FOLDER}/theirs/user-data/*)
if(NOT made STREQUAL "${FOLDER}/theirs/user-data/OVCOpenProjectDialog.bin")
  message(SEND_ERROR "The refused run wrote into the user's folder: ${made}")
endif()
file(MAKE_DIRECTORY ${FOLDER}/linked-user-data)
file(CREATE_LINK ${FOLDER}/elsewhere ${FOLDER}/linked-user-data/user-data SYMBOLIC)
check_demo_fails("a user-data link" ${SCENARIO} ${FOLDER}/linked-user-data 60
  "The demo keeps the dialog library's user data in [^\n]*/linked-user-data/user-data, which is there but is a link, which the demo does not follow: [^\n]*")
check_kept(${FOLDER}/elsewhere/plan.txt "the user's own")

# A link where the picture folder's lock file goes is not followed: the run ends, and what it names stays.
file(MAKE_DIRECTORY ${FOLDER}/linked-lock)
file(CREATE_LINK ${FOLDER}/elsewhere/plan.txt ${FOLDER}/linked-lock/ovclient-demo.lock SYMBOLIC)
check_demo_fails("a lock file link" ${SCENARIO} ${FOLDER}/linked-lock 60
  "The demo's lock file [^\n]*/linked-lock/ovclient-demo.lock cannot be opened: it is a link, which the demo does not follow; name another picture folder")
check_kept(${FOLDER}/elsewhere/plan.txt "the user's own")

# A picture that cannot be written, a folder of its name being in the way: the scene that shows it cannot go on, the
# run ends with exit code 1, and the folder keeps what it holds.
file(WRITE ${FOLDER}/blocked/dialog-32420-1.png/notes.txt "the user's notes")
check_demo_fails("a picture that cannot be written" ${SCENARIO} ${FOLDER}/blocked 60
  "The scene \"[a-zA-Z]+\" cannot go on: the picture [^\n]*/blocked/dialog-32420-1.png cannot be written: a folder of that name is there")
check_kept(${FOLDER}/blocked/dialog-32420-1.png/notes.txt "the user's notes")
