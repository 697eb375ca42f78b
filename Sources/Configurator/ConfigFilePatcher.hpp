#pragma once

#include <string>

#include <IO/Location.hpp>
#include <QN/Array.hpp>
#include <QN/UniString.hpp>

namespace Orvane::Server::Configurator::Core {

// Writes changed property values into a server configuration file by patching its text, so the file keeps
// its layout, comments and every other value byte for byte.
//
// A dotted key is the names of the elements from the root down and then the name of an attribute of the
// innermost one, joined with '.', as Orvane::Configuration::XMLConfiguration reads it:
// "OrvaneServer.Services.ModelService.port" is the attribute port of an element ModelService, child of
// Services, child of the root OrvaneServer. A name may hold dots itself, so `<Model.Service port="1"/>`
// under the root Root is "Root.Model.Service.port" too. Names are matched whole and only in markup: text in
// comments, CDATA sections, processing instructions, character data and other attribute values never
// matches, nor does a longer name that contains a part ("ports", "transport"). Of the attributes a key names,
// the first in document order is the property (the one whose value the configuration reads); its quoted
// value is replaced by the new value, escaped for XML.
//
// Failures are ConfiguratorAgentException with the agent's texts; a key that is not found fails with
// "Could not find property in config file", and a value with a character XML 1.0 cannot hold (a control
// character such as U+0007, an unpaired surrogate) is refused with a message naming its key, since no
// escape can write it. Nothing is written unless every key was found and every value can be written.
//
// Thread rules: any thread (stateless).
class ConfigFilePatcher {
 public:
  struct Change {
    QN::UniString key;
    QN::UniString value;  // plain text
  };
  using Changes = QN::Array<Change>;

  // `text` (UTF-8) with every change applied, in order.
  static std::string PatchText(std::string text, const Changes& changes);
  // Reads `source`, applies the changes and replaces `target` as a whole (a temporary file renamed over
  // it; the target keeps its permission bits, and its owner and group where the system allows it; a
  // symbolic link stays a link and the file it points to is replaced). With no changes the target becomes
  // an exact copy. On any failure the target keeps its previous content; a folder that refuses the new file
  // fails with "Could not open config file for writing".
  static void PatchFile(const IO::Location& source, const IO::Location& target, const Changes& changes);
  // "&", "<", ">", "'", the double quote, tab, line feed and carriage return as character references, the
  // last three because a reader would turn them into spaces (UTF-8 result).
  static std::string EscapeValue(const QN::UniString& value);

 private:
  static std::string ReadText(const IO::Location& source);
  static void WriteText(const IO::Location& target, const std::string& text);
};

}  // namespace Orvane::Server::Configurator::Core
