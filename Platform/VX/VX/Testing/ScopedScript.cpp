/*
 * Queues a script or takes over the number of a queued one, and removes it on destruction.
 */
#include <VX/Testing/ScopedScript.hpp>

#include <utility>

namespace VX::Testing {

ScopedScript::ScopedScript(ResourceId id, Script script) : number_(OnDialog(id, std::move(script))) {}

ScopedScript::ScopedScript(ScriptNumber number) : number_(number) {}

ScopedScript::~ScopedScript() { RemoveScript(number_); }

}  // namespace VX::Testing
