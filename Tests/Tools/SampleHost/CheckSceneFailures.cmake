# Runs the demo on scenarios that load but name a login, a project or a server that a scene cannot use: each run
# ends within 30 s with exit code 1 and exactly one line on standard error that names the scene (or the place in
# the scenario) and why, after everything printed before it, and changes nothing of the user's.
file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER})
file(READ ${SCENARIO} demo)
include(${CMAKE_CURRENT_LIST_DIR}/CheckDemoFails.cmake)

# Writes the demo scenario with `from` replaced by `to` as <name>.json, runs the demo on it and checks that it
# ends with exit code 1, that standard error is the one line `expected` matches and that standard output holds
# what `printed` matches.
function(check_scene_fails name from to expected printed)
  string(FIND "${demo}" "${from}" found)
  if(found EQUAL -1)
    message(SEND_ERROR "${name}: the demo scenario has no ${from}")
    return()
  endif()
  string(REPLACE "${from}" "${to}" changed "${demo}")
  set(scenario ${FOLDER}/${name}.json)
  file(WRITE ${scenario} "${changed}")
  set(pictures ${FOLDER}/${name})
  file(WRITE ${pictures}/notes.txt "the user's own")
  file(SHA256 ${scenario} scenarioBefore)
  check_demo_fails(${name} ${scenario} ${pictures} 30 "${expected}")
  file(SHA256 ${scenario} scenarioAfter)
  file(READ ${pictures}/notes.txt notes)
  if(NOT ended)
    return()
  elseif(NOT output MATCHES "${printed}")
    message(SEND_ERROR "${name}: standard output does not hold\n  ${printed}\nbut\n${output}")
  elseif(NOT scenarioBefore STREQUAL scenarioAfter OR NOT notes STREQUAL "the user's own")
    message(SEND_ERROR "${name}: the scenario or the user's file in the picture folder changed")
  endif()
endfunction()

# The sender's mistyped password, and a project of which the sender is no member.
check_scene_fails(sender-password [=["sender": ["ben", "ben-demo"]]=] [=["sender": ["ben", "typo"]]=]
  "The scene \"messaging\" cannot go on: the sender ben cannot write in \"Tower\": office-server refuses the login of ben: an unknown user or a wrong password"
  "Messages in \"Tower\" on office-server:5688, as anna:\n    member anna")
check_scene_fails(sender-no-member [=["port": 5688, "project": "Tower"]=] [=["port": 5688, "project": "Riverside Housing"]=]
  "The scene \"messaging\" cannot go on: the sender ben cannot write in \"Riverside Housing\": office-server refuses ben: the user is no member of the project"
  "Messages in \"Riverside Housing\" on office-server:5688, as anna:\n")

# The messaging user's wrong password.
check_scene_fails(user-password [=["user": ["anna", "anna-demo"]]=] [=["user": ["anna", "nope"]]=]
  "The scene \"messaging\" cannot go on: \"Tower\" cannot be opened as anna \\(check result 2: the server refuses the login, or the user is no member of the project\\): office-server refuses the login of anna: an unknown user or a wrong password"
  "the project cannot be opened \\(check result 2\\)\n")

# A messaging user who is no member of the project, whose login the server takes, and a project named in other case
# than the server names it: the line says what the check's result means.
set(demo_without_carl "${demo}")
string(REPLACE [=["defaultRole": "Readers" }]=] [=["defaultRole": "Readers" },
        { "login": "carl", "password": "carl-demo" }]=] demo "${demo}")
check_scene_fails(user-no-member [=["user": ["anna", "anna-demo"]]=] [=["user": ["carl", "carl-demo"]]=]
  "The scene \"messaging\" cannot go on: \"Tower\" cannot be opened as carl \\(check result 2: the server refuses the login, or the user is no member of the project\\)"
  "the project cannot be opened \\(check result 2\\)\n")
set(demo "${demo_without_carl}")
check_scene_fails(project-case [=["port": 5688, "project": "Tower"]=] [=["port": 5688, "project": "tower"]=]
  "The scene \"messaging\" cannot go on: \"tower\" cannot be opened as anna \\(check result 5: the server lists the project's name in other case, or the user's session there is not the one this computer keeps\\)"
  "the project cannot be opened \\(check result 5\\)\n")

# The server does not create the shared project: the share dialog stays open after the server's alert, and the user
# cancels it at once. The share's new name is a project's of the server already (also in other case, which the
# server does not tell apart), or the server refuses to insert the project.
foreach(existing "Tower Annex" "tower annex")
  string(REPLACE " " "-" tag "${existing}")
  check_scene_fails(share-name-exists-${tag} [=[{ "name": "Riverside Housing", "module": 14,]=]
    "{ \"name\": \"${existing}\", \"module\": 14, \"members\": [{ \"login\": \"anna\" }] },
        { \"name\": \"Riverside Housing\", \"module\": 14,"
    "The scene \"opening\" cannot go on: \"Tower\" was not shared as \"Tower Annex\": the server has a project named \"Tower Annex\" already \\(alert 32030 \"Project Name already exists!\"\\)"
    "the share dialog stays open: the user cancels\n *alert 32030 \"Project Name already exists!\", answered \"OK\"\n *its picture: alert-32030-1.png\n *nothing was shared\n")
endforeach()
check_scene_fails(share-refused [=["faults": []=]
  [=["faults": [
    { "server": "office-server", "operation": "ProjectRepository.InsertProject", "failure": "refused", "always": true },]=]
  "The scene \"opening\" cannot go on: \"Tower\" was not shared as \"Tower Annex\": the server did not create it \\(alert 32028 \"Impossible to create the project!\"\\)"
  "the share dialog stays open: the user cancels\n *alert 32028 \"Impossible to create the project!\", answered \"OK\"\n")

# The host's wrong password or disabled user: the listing, the first scene that logs in, ends the run.
check_scene_fails(host-password [=["sampleHost": { "login": "anna", "password": "anna-demo" }]=]
  [=["sampleHost": { "login": "anna", "password": "wrong" }]=]
  "The scene \"sampleHost\" cannot go on: the modules of office-server cannot be connected as anna: office-server refuses the login of anna: an unknown user or a wrong password"
  "through the project repository manager, as anna:\n")
check_scene_fails(host-disabled [=["administrator": true,
          "projectManager": true,]=] [=["administrator": true,
          "projectManager": true, "disabled": true,]=]
  "The scene \"sampleHost\" cannot go on: the modules of office-server cannot be connected as anna: office-server refuses the login of anna: the user is disabled"
  "through the project repository manager, as anna:\n")

# The other user's wrong password: the login is refused and the user cancels the "Authentication Failed" dialog.
check_scene_fails(other-password [=["otherUser": ["ben", "ben-demo"]]=] [=["otherUser": ["ben", "nope"]]=]
  "The scene \"opening\" cannot go on: ben does not find \"Tower Annex\": office-server refuses the login of ben: an unknown user or a wrong password"
  "the dialog \"Authentication Failed\" showed [^\n]*: the user cancels\n")

# Every server unreachable: the listing says so of each, and opening, which needs one, ends the run.
check_scene_fails(unreachable [=[{ "server": "old-server", "operation": "Connect", "failure": "unreachable", "always": true },]=]
  [=[{ "server": "old-server", "operation": "Connect", "failure": "unreachable", "always": true },
    { "server": "office-server", "operation": "Connect", "failure": "unreachable", "always": true },
    { "server": "branch-server", "operation": "Connect", "failure": "unreachable", "always": true },]=]
  "The scene \"opening\" cannot go on: \"Tower\" was not opened: office-server cannot be reached"
  "Server branch-server:7000 \"Branch\": cannot be reached\n.*the user cancels\n *its picture: dialog-32433-1.png\n *no project was chosen\n")

# Opening on a server where the host's login may not share: the scene shares its project there, so the
# scenario is refused at the scene's server.
check_scene_fails(not-project-manager
  [=["opening": { "server": "office-server", "project": "Tower", "otherUser": ["ben", "ben-demo"] }]=]
  [=["opening": {"server": "branch-server", "project": "Library Annex"}]=]
  "The scenario [^\n]*/not-project-manager.json cannot be loaded: /opening/server: expected the host of a server where anna is a project manager \\(\"projectManager\": true\\), as the scene shares its project there, found \"branch-server\""
  "^OVClient [^\n]*\n$")
