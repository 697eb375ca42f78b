# Two runs in one picture folder: a run holds the folder's lock file for its length, and a second run started
# meanwhile ends at once with exit code 1 and one line saying that another run uses the folder, changing nothing
# there; the first goes on undisturbed. To make the overlap certain, this script holds the lock itself (flock, as
# a run does) while the second run starts, after a first run in the folder, whose files must stay as they are.
# Once the lock is let go, a run in the folder ends with exit code 0 again.
file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER})
include(${CMAKE_CURRENT_LIST_DIR}/CheckDemoFails.cmake)
find_program(FLOCK flock REQUIRED)

# Every file below `folder` with its checksum, into `variable` in the caller's scope.
function(list_files folder variable)
  file(GLOB_RECURSE files LIST_DIRECTORIES false ${folder}/*)
  set(listed "")
  foreach(file IN LISTS files)
    file(SHA256 ${file} sum)
    string(APPEND listed "${file} ${sum}\n")
  endforeach()
  set(${variable} "${listed}" PARENT_SCOPE)
endfunction()

set(pictures ${FOLDER}/pictures)
check_demo_succeeds("the first run" ${SCENARIO} ${pictures} 60)
list_files(${pictures} before)
# The second run, while the lock is held: flock runs the demo once it holds the lock, which it takes with its
# own open of the file, so the demo's open meets it.
set(demo ${DEMO})
set(DEMO ${FLOCK} --nonblock ${pictures}/ovclient-demo.lock ${demo})
check_demo_fails("a second run in the folder" ${SCENARIO} ${pictures} 30
  "Another run of the demo is using the picture folder [^\n]*/pictures: wait until it ends, or name another picture folder")
set(DEMO ${demo})
list_files(${pictures} after)
if(NOT before STREQUAL after)
  message(SEND_ERROR "The refused run changed the picture folder:\nbefore:\n${before}\nafter:\n${after}")
endif()
check_demo_succeeds("a run once the lock is let go" ${SCENARIO} ${pictures} 60)
