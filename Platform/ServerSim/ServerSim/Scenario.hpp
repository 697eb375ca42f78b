#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <ServerSim/ScenarioValue.hpp>
#include <ServerSim/World.hpp>

namespace ServerSim {

// Loads a world from a scenario: a JSON document that names the client machine, the servers with their
// modules, users, roles and projects, and the faults to inject. The sample host runs on one; tests may too.
//
//   { "computerName": "WORKSTATION",
//     "clientVersion": [14, 0],
//     "servers": [ { "host": "srv1", "port": 5678, "name": "Main Office", "version": [14, 0],
//                    "kind": 2, "redirectPort": 0, "internalHosts": [], "externalHosts": [],
//                    "known": 2,
//                    "modules": [ { "version": 14, "modelPort": 5678, "categories": ["Housing"] } ],
//                    "permissions": [ { "id": "P-READ", "name": "Read" } ],
//                    "roles": [ { "name": "Readers", "permissions": ["P-READ"] } ],
//                    "customProperties": ["Office"],
//                    "users": [ { "login": "anna", "password": "pw", "firstName": "Anna", "lastName": "Berg",
//                                 "email": "", "administrator": true, "projectManager": false,
//                                 "disabled": false, "color": 3368652, "defaultRole": "Readers" } ],
//                    "projects": [ { "name": "Tower", "module": 14, "id": "P-TOWER", "description": "",
//                                    "category": "Housing", "status": 1, "size": 0, "locked": false, "flag": 0,
//                                    "version": "27.1", "modified": "2026-11-30 14:20",
//                                    "members": [ { "login": "anna", "role": "Readers" } ],
//                                    "sessions": [ { "login": "anna", "computer": "ANNA-PC" } ],
//                                    "backups": [ { "name": "Before review", "type": 2,
//                                                   "time": "2026-11-28 18:05" } ],
//                                    "eventLog": { "separator": "#!",
//                                                  "rows": ["1700000000#!anna#!GetChanges#!2048#!#!0"] } } ],
//                    "performanceLog": { "separator": "#!", "rows": ["1700000000#!cpu#!12"] },
//                    "libraries": [ { "name": "Objects", "id": "<a Guid text>", "lockedBy": "",
//                                     "items": [ { "id": "Doors/door.gsm", "content": "bytes as text",
//                                                  "properties": { "mime-type": "text/plain" },
//                                                  "lockedBy": "" } ] } ] } ],
//     "faults": [ { "server": "srv1", "operation": "Connect", "failure": "unreachable", "code": 0,
//                   "onCall": 1, "times": 1, "always": true, "hold": false } ] }
//
// A fault with "hold" holds the calls it meets at a gate of its own until World::OpenAllGates: a program
// running a scenario uses it to keep a request busy until something (a waiting dialog) has shown.
//
// Every member but a server's "host" and "port", a user's "login", a role's, a project's and a library's "name", an
// item's "id", a module's "version", a member's and a session's "login" and a backup's "name" and "time" may be left
// out; a backup's "type" is 1 (automatic) or 2 (manual, the default). A member the scenario
// does not know is refused at its place, so that a misspelled one ("failur") is not left out without a word; a
// program that keeps its own settings in the document names its members to Build. A project's "modified" is a date
// and time in UTC. Each name the scenario uses must be one it declares: a fault's server (or "*"), a role's
// permissions, a user's default role, a project's module, a member's login and role, a session's login; a fault's
// operation must be one the simulated server knows (OperationNames.hpp), a prefix ending in '*' or "*"; server hosts
// differ without regard to case, and so do the logins of a server's users and the names of a module's projects (a
// project without "module" goes into the module of the project before it, or the server's last module); the modules
// of a server have ports of their own. Dates are days their month has. No object names a member twice. Values nest
// at most ScenarioValue::kDeepestNesting deep, numbers lie within a double's range, and the document is at most
// ScenarioValue::kLargestDocument bytes long.
//
// A document with a mistake is refused with the first mistake: its place as a JSON pointer (or, in a document that is
// not JSON, its line and column) and what was expected there (ScenarioValue.hpp),
// "/servers/1/port: expected a port number from 0 to 65535, found 70000".
class Scenario {
 public:
  // Throws QN::DataIntegrityException, naming the fault, for a document that is not a valid scenario.
  static std::shared_ptr<World> Parse(std::string_view json);
  // Builds the world of a parsed `document` (ScenarioValue::ParseDocument), whose members may also be the
  // `programMembers` of the program that runs it; throws as Parse.
  static std::shared_ptr<World> Build(const ScenarioValue& document,
                                      const std::vector<std::string_view>& programMembers = {});
  // The text of the file at `path`. Throws QN::IOException, saying why, when it cannot be read (missing,
  // unreadable, a folder).
  static std::string ReadText(const std::string& path);
  // Throws as ReadText and, for the file's content, as Build.
  static std::shared_ptr<World> Load(const std::string& path, const std::vector<std::string_view>& programMembers = {});
};

}  // namespace ServerSim
