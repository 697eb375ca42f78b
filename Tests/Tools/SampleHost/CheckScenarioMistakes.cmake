# Runs the demo on scenarios with one mistake each: every run ends at once with exit code 1, before anything of
# the scenario runs, and tells on standard error where the mistake is and what was expected there.
# Each run starts a process of the whole library, which takes most of a second in a build with sanitizers: with
# PARTS given, the script runs only the cases whose number leaves PART when divided by PARTS, so that the cases
# can run as several tests side by side, each short enough for a busy machine.
set(FOLDER ${FOLDER}${PART})
file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER})
if(NOT DEFINED PARTS)
  set(PARTS 1)
  set(PART 0)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/CheckDemoFails.cmake)

# A server that every case builds on: module 13 and module 14, a user, one project in each module.
set(server [=[{ "host": "office", "port": 5678, "modules": [{ "version": 13 }, { "version": 14, "modelPort": 5688 }],
  "users": [{ "login": "anna", "password": "pw" }],
  "projects": [{ "name": "Old", "module": 13 }, { "name": "New", "module": 14, "members": [{ "login": "anna" }] }] }]=])
set(login [=["sampleHost": { "login": "anna", "password": "pw" }]=])

# Runs the demo on `document` (SERVER and LOGIN replaced by the text above) and checks that it is refused with
# `expected`, a regular expression of the message.
set(index 0)
function(check_refused document expected)
  math(EXPR index "${index} + 1")
  set(index ${index} PARENT_SCOPE)
  math(EXPR part "${index} % ${PARTS}")
  if(NOT part EQUAL PART)
    return()
  endif()
  string(REPLACE "SERVER" "${server}" document "${document}")
  string(REPLACE "LOGIN" "${login}" document "${document}")
  set(file ${FOLDER}/case-${index}.json)
  file(WRITE ${file} "${document}")
  check_demo_fails("case-${index}.json:\n${document}\n" ${file} ${FOLDER}/pictures 60
    "The scenario [^\n]*case-${index}.json cannot be loaded: ${expected}[^\n]*")
  if(ended AND output MATCHES "Scenario ")
    message(SEND_ERROR "case-${index}.json: the scenario ran:\n${output}")
  endif()
endfunction()

check_refused([=[{ "servers": [SERVER], "faults": [{ "server": "ofice", "operation": "Connect" }] }]=]
  [=[/faults/0/server: expected "\*" or the host of a server the scenario declares, found "ofice"]=])
check_refused([=[{ "servers": [SERVER], "faults": [{ "server": "office", "operation": "ProjectRepository.GetProject" }, { "operation": "GetProjcts" }] }]=]
  [=[/faults/1/operation: expected an operation name the simulated server knows]=])
check_refused([=[{ LOGIN, "servers": [SERVER], "opening": { "server": "nowhere", "project": "New" } }]=]
  [=[/opening/server: expected the host of a server the scenario declares, found "nowhere"]=])
check_refused([=[{ LOGIN, "servers": [SERVER], "opening": { "server": "office", "project": "Old" } }]=]
  [=[/opening/project: expected the name of a project in module 14 of office, the module the open dialog lists, found "Old"]=])
check_refused([=[{ LOGIN, "servers": [SERVER], "opening": { "server": "office", "project": "New", "otherUser": ["ben", "pw"] } }]=]
  [=[/opening/otherUser/0: expected the login of a user of office, found "ben"]=])
check_refused([=[{ "servers": [SERVER], "opening": { "server": "office", "project": "New" } }]=]
  [=[the document: expected a member "sampleHost", found none]=])
check_refused([=[{ "sampleHost": { "login": "bob", "password": "pw" }, "servers": [SERVER] }]=]
  [=[/sampleHost/login: expected the login of a user of one of the scenario's servers, found "bob"]=])
check_refused([=[{ "sampleHost": { "login": "anna", "password": 7 }, "servers": [SERVER] }]=]
  [=[/sampleHost/password: expected a text, found 7]=])
check_refused([=[{ "servers": [SERVER], "messaging": { "host": "nowhere", "port": 5688, "project": "New", "user": ["anna", "pw"], "sender": ["anna", "pw"] } }]=]
  [=[/messaging/host: expected the host of a server the scenario declares, found "nowhere"]=])
check_refused([=[{ "servers": [SERVER], "messaging": { "host": "office", "port": 6000, "project": "New", "user": ["anna", "pw"], "sender": ["anna", "pw"] } }]=]
  [=[/messaging/port: expected a port of a module of office, found 6000]=])
check_refused([=[{ "servers": [SERVER], "messaging": { "host": "office", "port": 5688, "project": "Old", "user": ["anna", "pw"], "sender": ["anna", "pw"] } }]=]
  [=[/messaging/project: expected the name of a project in module 14 of office, found "Old"]=])
check_refused([=[{ "servers": [SERVER], "messaging": { "host": "office", "port": 5688, "project": "New", "user": ["anna"], "sender": ["anna", "pw"] } }]=]
  [=[/messaging/user: expected an array of 2 items, found \["anna"\]]=])
check_refused([=[{ "servers": [SERVER], "messaging": { "host": "office", "port": 5688, "project": "New", "user": ["anna", "pw"], "sender": ["ben", "pw"] } }]=]
  [=[/messaging/sender/0: expected the login of a user of office, found "ben"]=])
check_refused([=[{ "servers": [SERVER], "messaging": { "host": "office", "port": 5688, "project": "New", "user": ["anna", "pw"], "sender": ["Anna", "pw"] } }]=]
  [=[/messaging/sender/0: expected the login of a user other than anna \("user"\), as the server signals a new message to the project's other users only, found "Anna"]=])
check_refused([=[{ "servers": [SERVER], "messaging": [] }]=]
  [=[/messaging: expected an object, found \[\]]=])
check_refused([=[{ "servers": [{ "host": "office", "port": 5678 }, { "host": "branch", "port": "7000" }] }]=]
  [=[/servers/1/port: expected a port number from 0 to 65535, found "7000"]=])
check_refused([=[]=]
  [=[the document is not JSON: parse error at line 1, column 1]=])
check_refused([=[{ "servers": [ }]=]
  [=[the document is not JSON: parse error at line 1, column 16: syntax error]=])
check_refused([=[{ "servers": [SERVER], "faults": [{ "server": "office", "operation": "Connect", "failur": "unreachable" }] }]=]
  [=[/faults/0/failur: expected one of the members "server", "operation", "failure", "code", "onCall", "times", "always", "hold", found a member "failur"]=])
check_refused([=[{ LOGIN, "servers": [SERVER], "opening": { "server": "office", "projet": "New" } }]=]
  [=[/opening/projet: expected one of the members "server", "project", "otherUser", "remembered", found a member "projet"]=])
check_refused([=[{ "servers": [{ "host": "office", "port": 5678, "modules": [{ "version": 13 }, { "version": 14, "modelPort": 5678 }] }] }]=]
  [=[/servers/0/modules/1/modelPort: expected ports no other module of the server has \(modelPort 5678 is taken\), found 5678]=])
check_refused([=[{ "servers": [{ "host": "office", "port": 5678, "users": [{ "login": "anna", "color": 1e400 }] }] }]=]
  [=[the document is not JSON: line 1, column 91: expected a number a double can hold, found 1e400]=])
string(REPEAT "[" 100000 open)
string(REPEAT "]" 100000 close)
check_refused("{ \"servers\": [SERVER], \"messaging\": { \"host\": \"office\", \"port\": ${open}${close} } }"
  [=[the document is not JSON: line 3, column [0-9]+: expected values nested at most 64 deep, found deeper ones]=])

# A day its month does not have.
check_refused([=[{ "servers": [{ "host": "office", "port": 5678, "projects": [{ "name": "Old", "modified": "2026-02-31 14:20" }] }] }]=]
  [=[/servers/0/projects/0/modified: expected a date and time "YYYY-MM-DD HH:MM" \(UTC\) from 1970 on, of a day its month has, found "2026-02-31 14:20"]=])
# A member named twice in one object (the JSON library would keep the second without a word), a second user of one
# login on a server, two projects of one name in a module.
check_refused([=[{ LOGIN, "servers": [SERVER], "sampleHost": { "login": "anna", "password": "other" } }]=]
  [=[/sampleHost: expected a member named once in its object, found a second member "sampleHost"]=])
check_refused([=[{ "servers": [{ "host": "office", "port": 5678, "users": [{ "login": "anna", "password": "pw", "password": "qw" }] }] }]=]
  [=[/servers/0/users/0/password: expected a member named once in its object, found a second member "password"]=])
check_refused([=[{ "servers": [{ "host": "office", "port": 5678, "users": [{ "login": "anna" }, { "login": "Anna" }] }] }]=]
  [=[/servers/0/users/1/login: expected a login no other user of the server has, found "Anna"]=])
check_refused([=[{ "servers": [SERVER, { "host": "branch", "port": 7000, "projects": [{ "name": "New" }, { "name": "Old" }, { "name": "new" }] }] }]=]
  [=[/servers/1/projects/2/name: expected a name no other project of module 14 has, found "new"]=])
# A project description of megabytes: a document longer than the loader takes.
string(REPEAT "0123456789" 200000 long)
check_refused("{ \"servers\": [{ \"host\": \"office\", \"port\": 5678, \"projects\": [{ \"name\": \"Old\", \"description\": \"${long}\" }] }] }"
  [=[the document: expected at most 1048576 bytes, found 2000103 bytes]=])

# A scenario path that names a folder.
if(NOT PART EQUAL 0)
  return()
endif()
check_demo_fails("A folder as the scenario" ${FOLDER} ${FOLDER}/pictures 60
  "The scenario [^\n]* cannot be loaded: [^\n]* is a folder, not a file")
