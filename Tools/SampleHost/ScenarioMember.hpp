#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace SampleHost {

// The member `name` of the scenario `document` (its JSON text) when it is an object; none when the document
// is no JSON object or has no such object member. Each scene of the sample host reads its own member.
std::optional<nlohmann::json> ReadScenarioMember(const std::string& document, const char* name);

}  // namespace SampleHost
