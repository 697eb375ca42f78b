#pragma once

#include <string_view>

#include <VX/Resources.hpp>

namespace VX {

// One resource as the resource compiler (Tools/ResourceCompiler) puts it into a library: its type, its id,
// the file it came from and its text in the resource text format, which ResourceParser::ParseOne reads back.
struct CompiledResource {
  ResourceType type;
  ResourceId id;
  std::string_view source;
  std::string_view text;
};

}  // namespace VX
