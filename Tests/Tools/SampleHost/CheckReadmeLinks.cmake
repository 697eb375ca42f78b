# The README's layout table links the README of every folder that has one.
file(READ ${SOURCE}/README.md readme)
file(GLOB_RECURSE readmes RELATIVE ${SOURCE} ${SOURCE}/Sources/*README.md ${SOURCE}/Platform/*README.md
     ${SOURCE}/Resources/*README.md)
foreach(path ${readmes})
  string(FIND "${readme}" "](${path})" at)
  if(at EQUAL -1)
    message(SEND_ERROR "README.md does not link ${path}")
  endif()
endforeach()
