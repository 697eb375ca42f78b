# Runs the demo with HOME a scratch folder holding the library's settings folder open to every user
# (~/.config/Brassvane at 0777) and no ~/.local/share: the demo keeps its files in the picture folder, so after the
# run the settings folder is as it was and ~/.local/share is still missing; nothing in HOME changed.
file(REMOVE_RECURSE ${FOLDER})
set(home ${FOLDER}/home)
file(MAKE_DIRECTORY ${home}/.config/Brassvane ${home}/.local)
file(CHMOD ${home}/.config/Brassvane PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_WRITE
           GROUP_EXECUTE WORLD_READ WORLD_WRITE WORLD_EXECUTE)
include(${CMAKE_CURRENT_LIST_DIR}/CheckDemoFails.cmake)

# The entries below HOME with their modes, into `variable` in the caller's scope.
function(list_home variable)
  execute_process(COMMAND find ${home} -printf "%m %p\n" OUTPUT_VARIABLE listed COMMAND_ERROR_IS_FATAL ANY)
  set(${variable} "${listed}" PARENT_SCOPE)
endfunction()

list_home(before)
if(NOT before MATCHES "777 [^\n]*/home/.config/Brassvane\n" OR EXISTS ${home}/.local/share)
  message(FATAL_ERROR "The scratch HOME is not set up as meant:\n${before}")
endif()
set(demo ${DEMO})
set(DEMO ${CMAKE_COMMAND} -E env --unset=XDG_CONFIG_HOME --unset=XDG_DATA_HOME HOME=${home} ${demo})
check_demo_succeeds("a run with HOME a scratch folder" ${SCENARIO} ${FOLDER}/pictures 60)
list_home(after)
if(NOT before STREQUAL after)
  message(SEND_ERROR "The run changed HOME:\nbefore:\n${before}\nafter:\n${after}")
endif()
