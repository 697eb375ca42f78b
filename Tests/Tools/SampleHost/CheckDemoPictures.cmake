# Runs the demo with a fresh picture folder and checks that the pictures of the dialogs it drives are PNG files.
file(REMOVE_RECURSE ${FOLDER})
execute_process(COMMAND ${DEMO} ${SCENARIO} ${FOLDER} RESULT_VARIABLE result OUTPUT_VARIABLE output
                ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The demo failed (${result}):\n${output}\n${errors}")
endif()
# The waiting dialog's, the read-message palette's and the send dialog's pictures.
foreach(name dialog-32420-1.png dialog-31046-1.png dialog-31042-1.png)
  set(picture ${FOLDER}/${name})
  if(NOT EXISTS ${picture})
    message(FATAL_ERROR "No picture ${picture}:\n${output}")
  endif()
  file(READ ${picture} signature LIMIT 8 HEX)
  if(NOT signature STREQUAL "89504e470d0a1a0a")
    message(FATAL_ERROR "${picture} is not a PNG file (it starts with ${signature})")
  endif()
endforeach()
