# cmake -DLATER=<libOVClient.so> -DEARLIER=<libOVClientEarlier.so> -P LibrarySymbols.cmake
# What the two builds export: what only the later build has is exported by the later library and absent from
# the earlier one, and what only the earlier build has the other way round. And what the earlier library
# needs: not the XML parser, which only the link-file classes it takes from the communication library use.

# Demangled names, matched as plain text.
set(later_only
    "OVC::ProjectRepositoryInterface::"
    # The commands over these operations of the protocol client: force-unlock and the three part-set ones.
    "OrvaneClient::ForceUnlockLibrary,"
    "OrvaneClient::IsLockableLibraryParts,"
    "OrvaneClient::LockLibraryParts,"
    "OrvaneClient::UnLockLibraryParts,"
    # The library's own link file and connection test; the earlier build takes the communication library's.
    "OVC::ServerShortcutData::"
    "OVC::ConnectionTest::")
set(earlier_only
    "OVC::ProjectInterface::InitVersion("
    "OVC::OVLibIIsLockedLibraryPartService")

function(read_exports library out)
  execute_process(COMMAND nm -DC --defined-only ${library} OUTPUT_VARIABLE text RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "nm cannot read ${library}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(expect_exported text name library)
  string(FIND "${text}" "${name}" at)
  if(at EQUAL -1)
    message(SEND_ERROR "${library} exports nothing of ${name}")
  endif()
endfunction()

function(expect_absent text name library)
  string(FIND "${text}" "${name}" at)
  if(NOT at EQUAL -1)
    message(SEND_ERROR "${library} exports ${name}, which belongs to the other build only")
  endif()
endfunction()

read_exports(${LATER} later)
read_exports(${EARLIER} earlier)
foreach(name IN LISTS later_only)
  expect_exported("${later}" "${name}" ${LATER})
  expect_absent("${earlier}" "${name}" ${EARLIER})
endforeach()
foreach(name IN LISTS earlier_only)
  expect_exported("${earlier}" "${name}" ${EARLIER})
  expect_absent("${later}" "${name}" ${LATER})
endforeach()

# Linked with --as-needed, the earlier library needs the XML parser only when its own code uses a symbol of it.
execute_process(COMMAND readelf -d ${EARLIER} OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "readelf cannot read ${EARLIER}")
endif()
string(REGEX MATCH "NEEDED\\)[^\n]*libxerces-c[^\n]*" xerces "${dynamic}")
if(xerces)
  message(SEND_ERROR "${EARLIER} needs the XML parser itself: ${xerces}")
endif()
