#pragma once

#include <optional>

#include <QN/UniString.hpp>
#include <ServerSim/ScenarioValue.hpp>
#include <ServerSim/World.hpp>

namespace SampleHost {

// What the scenes of the sample host share to read their members of the scenario document: each name a scene
// uses is checked against what the scenario declares, and a mistake is refused with its place in the document
// (QN::DataIntegrityException, as ServerSim::ScenarioValue refuses).

// The member `name` of the document when it is there; it must be an object.
std::optional<ServerSim::ScenarioValue> FindScene(const ServerSim::ScenarioValue& document, const char* name);

// The server whose host the text `value` names.
ServerSim::Server DeclaredServer(const ServerSim::ScenarioValue& value, const ServerSim::World& world);

// The login the text `value` names, which must be a user of `server`.
QN::UniString DeclaredUser(const ServerSim::ScenarioValue& value, const ServerSim::Server& server);

// The name of a project the text `value` names, which must lie in `module`; `where` says which module that is.
QN::UniString DeclaredProject(const ServerSim::ScenarioValue& value, ServerSim::Module& module,
                              const std::string& where);

}  // namespace SampleHost
