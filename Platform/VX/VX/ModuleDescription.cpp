/*
 * Turns compiled resources into one module description: string lists are parsed into their items,
 * and other types keep their raw text bytes.
 */
#include <VX/ModuleDescription.hpp>

#include <string>
#include <vector>

#include <VX/ResourceParser.hpp>

namespace VX {

RSModuleDescription DescribeModule(std::span<const CompiledResource> resources, const QN::UniString& name) {
  RSModuleDescription description;
  description.name = name;
  for (const CompiledResource& resource : resources) {
    if (resource.type == ResourceType::StringList) {
      ParsedResource parsed = ResourceParser::ParseOne(resource.text, resource.source);
      description.AddStringList(resource.id, std::get<StringListResource>(parsed.data).items);
    } else {
      // The text is stored byte for byte and unparsed, so a syntax error in it does not surface
      // here.
      description.AddResource(static_cast<uint32_t>(resource.type), resource.id,
                              std::vector<uint8_t>(resource.text.begin(), resource.text.end()));
    }
  }
  return description;
}

}  // namespace VX
