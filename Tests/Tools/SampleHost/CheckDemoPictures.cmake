# Runs the demo with a fresh picture folder and checks that it wrote a PNG picture of every dialog, alert and
# notification it drives: the waiting dialog, the alert of the lost connection (with its answer), the login
# dialog, the open dialog, the project settings dialog, the share dialog, the new-message bubble, the read-message
# palette and the send dialog; and the demo server's five performance charts and its processor and memory pies.
file(REMOVE_RECURSE ${FOLDER})
execute_process(COMMAND ${DEMO} ${SCENARIO} ${FOLDER} RESULT_VARIABLE result OUTPUT_VARIABLE output
                ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The demo failed (${result}):\n${output}\n${errors}")
endif()
foreach(name dialog-32420-1 alert-32013-1 dialog-32432-1 dialog-32000-1 dialog-settings-1 dialog-32025-1 bubble-1
             dialog-31046-1 dialog-31042-1 chart-memory-1 chart-cpu-1 chart-actions-1 chart-transferred-1
             chart-transaction-1 pies-1)
  set(picture ${FOLDER}/${name}.png)
  if(NOT EXISTS ${picture})
    message(SEND_ERROR "No picture ${picture}:\n${output}")
    continue()
  endif()
  file(READ ${picture} signature LIMIT 8 HEX)
  if(NOT signature STREQUAL "89504e470d0a1a0a")
    message(SEND_ERROR "${picture} is not a PNG file (it starts with ${signature})")
  endif()
endforeach()

# The README's list of pictures names every picture the demo wrote, with <n> for the count (and <id> for the alerts).
file(READ ${README} readme)
file(GLOB pictures RELATIVE ${FOLDER} ${FOLDER}/*.png)
foreach(picture ${pictures})
  string(REGEX REPLACE "-[0-9]+\\.png$" "-<n>.png" named "${picture}")
  string(REGEX REPLACE "^alert-[0-9]+-" "alert-<id>-" named "${named}")
  string(FIND "${readme}" "`${named}`" at)
  if(at EQUAL -1)
    message(SEND_ERROR "README.md does not name the picture ${picture} (as `${named}`)")
  endif()
endforeach()
