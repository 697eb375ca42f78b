# cmake -DLATER=<libOVClient.so> -DEARLIER=<libOVClientEarlier.so> -P LibrarySymbols.cmake
# What the two builds export: what only the later build has is exported by the later library and absent from
# the earlier one, and what only the earlier build has the other way round.

# Demangled names, matched as plain text.
set(later_only
    "OVC::ProjectRepositoryInterface::"
    # The commands over these operations of the protocol client: force-unlock and the three part-set ones.
    "OrvaneClient::ForceUnlockLibrary,"
    "OrvaneClient::IsLockableLibraryParts,"
    "OrvaneClient::LockLibraryParts,"
    "OrvaneClient::UnLockLibraryParts,")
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
