#pragma once

#include <string_view>
#include <vector>

#include <QN/Exceptions.hpp>
#include <VX/Resources.hpp>

namespace VX {

// A resource text that does not follow the format; the message names the text and the line.
using ResourceErrorBase = QN::DataIntegrityException;
QN_DECLARE_EXCEPTION(ResourceSyntaxError, ResourceErrorBase, "VX::ResourceSyntaxError");

// Reads the resource text format, in which the library's own resources are written (Resources/README.md
// describes it). A text holds any number of resources; each starts with a header line ("dialog 32420
// modal", "alert 32013 warning", "strings 32106", "help 32420", "icon 31003 36 36", "picture 1001 100 120")
// and owns the lines that follow it up to the next header. '#' starts a comment outside quoted texts.
//
// Thread rules: any thread (stateless).
class ResourceParser {
 public:
  // Every resource of `text`, in order. `sourceName` names the text in error messages.
  // Throws ResourceSyntaxError "<sourceName>:<line>: <problem>" at the first fault.
  static std::vector<ParsedResource> Parse(std::string_view text, std::string_view sourceName);

  // The single resource of `text`. Throws ResourceSyntaxError when the text holds none or more than one.
  static ParsedResource ParseOne(std::string_view text, std::string_view sourceName);
};

}  // namespace VX
