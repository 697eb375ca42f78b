#include "ScenarioMember.hpp"

namespace SampleHost {

std::optional<nlohmann::json> ReadScenarioMember(const std::string& text, const char* name) {
  const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
  if (document.is_discarded() || !document.is_object() || !document.contains(name)) return std::nullopt;
  const nlohmann::json& member = document.at(name);
  if (!member.is_object()) return std::nullopt;
  return member;
}

}  // namespace SampleHost
