#include "Configurator/ConfigFilePatcher.hpp"

#include <optional>
#include <string_view>
#include <vector>

#include <IO/AtomicFileWriter.hpp>
#include <IO/Errors.hpp>
#include <IO/File.hpp>
#include <QNXML/XmlText.hpp>

#include "Configurator/ConfiguratorAgentException.hpp"

namespace Orvane::Server::Configurator::Core {
namespace {

using ConfigError = ConfiguratorAgentException;

// Byte range of an attribute's value, between its quotes.
struct ValueRange {
  size_t begin;
  size_t end;
};

bool IsNameChar(char c) {
  auto u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == ':' ||
         u == '-' || u == '.' || u >= 0x80;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Walks the markup of an XML text and finds the value of the attribute that a dotted key names, the way
// Orvane::Configuration::XMLConfiguration reads keys: the names of the elements from the root down and then
// the attribute's name, joined with '.', make the key, whatever dots the names hold themselves; of several
// attributes with that key, the first in document order is the one read. Each open element carries how much
// of the key the names down to it spell, so nesting is followed without building a tree.
class PropertyFinder {
 public:
  PropertyFinder(const std::string& text, std::string key) : text_(text), key_(std::move(key)) {}

  std::optional<ValueRange> Find() {
    std::vector<KeyPrefix> open;
    while (at_ < text_.size()) {
      at_ = text_.find('<', at_);
      if (at_ == std::string::npos) return std::nullopt;
      if (SkipOver("<!--", "-->") || SkipOver("<![CDATA[", "]]>") || SkipOver("<?", "?>")) continue;
      if (Starts("<!")) {
        if (!SkipDeclaration()) return std::nullopt;
        continue;
      }
      if (Starts("</")) {
        if (!SkipPast('>')) return std::nullopt;
        if (!open.empty()) open.pop_back();
        continue;
      }
      ++at_;
      std::string_view name = ReadName();
      if (name.empty()) continue;  // a lone '<' in damaged text
      KeyPrefix element = open.empty() ? RootPrefix(name) : ChildPrefix(open.back(), name);
      std::optional<ValueRange> found;
      bool selfClosing = false;
      if (!ReadAttributes(WantedAttribute(element), found, selfClosing)) return std::nullopt;
      if (found) return found;
      if (!selfClosing) open.push_back(element);
    }
    return std::nullopt;
  }

 private:
  // Whether the element names from the root down to an element spell the key's first `length` bytes.
  struct KeyPrefix {
    bool spelled;
    size_t length;
  };

  KeyPrefix RootPrefix(std::string_view name) const {
    return KeyPrefix{key_.compare(0, name.size(), name) == 0, name.size()};
  }

  KeyPrefix ChildPrefix(const KeyPrefix& parent, std::string_view name) const {
    bool spelled = parent.spelled && key_.size() > parent.length && key_[parent.length] == '.' &&
                   key_.compare(parent.length + 1, name.size(), name) == 0;
    return KeyPrefix{spelled, parent.length + 1 + name.size()};
  }

  // The name of the element's attribute that the key names; empty when the key names none of its attributes.
  std::string_view WantedAttribute(const KeyPrefix& element) const {
    if (!element.spelled || key_.size() <= element.length + 1 || key_[element.length] != '.') return {};
    return std::string_view(key_).substr(element.length + 1);
  }

  // Reads the attributes of a start tag up to its '>'; the value of the attribute named `wanted` (when not
  // empty) is the property. False for damaged markup.
  bool ReadAttributes(std::string_view wanted, std::optional<ValueRange>& found, bool& selfClosing) {
    while (true) {
      SkipSpace();
      if (at_ >= text_.size()) return false;
      if (text_[at_] == '>') {
        ++at_;
        return true;
      }
      if (Starts("/>")) {
        at_ += 2;
        selfClosing = true;
        return true;
      }
      std::string_view name = ReadName();
      if (name.empty()) return false;
      SkipSpace();
      if (at_ >= text_.size() || text_[at_] != '=') return false;
      ++at_;
      SkipSpace();
      if (at_ >= text_.size() || (text_[at_] != '"' && text_[at_] != '\'')) return false;
      size_t close = text_.find(text_[at_], at_ + 1);
      if (close == std::string::npos) return false;
      if (!wanted.empty() && name == wanted) {
        found = ValueRange{at_ + 1, close};
        return true;
      }
      at_ = close + 1;
    }
  }

  std::string_view ReadName() {
    size_t from = at_;
    while (at_ < text_.size() && IsNameChar(text_[at_])) ++at_;
    return std::string_view(text_).substr(from, at_ - from);
  }

  void SkipSpace() {
    while (at_ < text_.size() && IsSpace(text_[at_])) ++at_;
  }

  bool Starts(std::string_view what) const { return std::string_view(text_).substr(at_, what.size()) == what; }

  bool SkipPast(char c) {
    size_t end = text_.find(c, at_);
    if (end == std::string::npos) return false;
    at_ = end + 1;
    return true;
  }

  // Skips a construct that starts with `open` and ends with `close`; an unterminated one runs to the end.
  bool SkipOver(std::string_view open, std::string_view close) {
    if (!Starts(open)) return false;
    size_t end = text_.find(close, at_ + open.size());
    at_ = end == std::string::npos ? text_.size() : end + close.size();
    return true;
  }

  // "<!DOCTYPE ...>" with an optional internal subset in brackets; quoted texts may hold '>' or brackets.
  bool SkipDeclaration() {
    int brackets = 0;
    for (at_ += 2; at_ < text_.size(); ++at_) {
      char c = text_[at_];
      if (c == '"' || c == '\'') {
        size_t close = text_.find(c, at_ + 1);
        if (close == std::string::npos) return false;
        at_ = close;
      } else if (c == '[') {
        ++brackets;
      } else if (c == ']') {
        --brackets;
      } else if (c == '>' && brackets <= 0) {
        ++at_;
        return true;
      }
    }
    return false;
  }

  const std::string& text_;
  const std::string key_;  // UTF-8
  size_t at_ = 0;
};

}  // namespace

std::string ConfigFilePatcher::EscapeValue(const QN::UniString& value) {
  std::string escaped;
  for (char c : value.ToUtf8()) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '\'':
        escaped += "&apos;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      // A reader turns these into spaces where they stand in an attribute, so they are written as references.
      case '\t':
        escaped += "&#9;";
        break;
      case '\n':
        escaped += "&#10;";
        break;
      case '\r':
        escaped += "&#13;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

std::string ConfigFilePatcher::PatchText(std::string text, const Changes& changes) {
  for (const Change& change : changes) {
    if (!QNXML::IsXmlText(change.value.GetContent())) {
      // Written raw, such a character would leave a file that neither the server nor the agent can read.
      QN_THROW(ConfigError, QN::UniString(u"The value for the key \"") + change.key +
                                QN::UniString(u"\" holds a character a configuration file cannot hold."));
    }
    std::optional<ValueRange> range = PropertyFinder(text, change.key.ToUtf8()).Find();
    if (!range) QN_THROW(ConfigError, "Could not find property in config file");
    text.replace(range->begin, range->end - range->begin, EscapeValue(change.value));
  }
  return text;
}

void ConfigFilePatcher::PatchFile(const IO::Location& source, const IO::Location& target, const Changes& changes) {
  WriteText(target, PatchText(ReadText(source), changes));
}

std::string ConfigFilePatcher::ReadText(const IO::Location& source) {
  IO::File file(source, IO::File::FailIfMissing);
  if (file.GetStatus() != IO::Error::NoError) QN_THROW(ConfigError, "Could not open config file");
  if (file.Open(IO::File::ReadOnly, IO::ReportAccessDenied) != IO::Error::NoError) {
    QN_THROW(ConfigError, "Could not open config file for reading");
  }
  // The size of the file held open, not of the one the path names by now: the server may save its file by
  // replacing it meanwhile, and the old file's text cut to the new one's size would be written back.
  uint64_t length = 0;
  if (file.GetOpenDataLength(length) != IO::Error::NoError || length >= 0xFFFFFFFFu) {
    QN_THROW(ConfigError, "Error reading config file");
  }
  std::string text(length, '\0');
  uint64_t done = 0;
  if (file.Read(text.data(), length, &done) != IO::Error::NoError || done != length) {
    QN_THROW(ConfigError, "Error reading config file");
  }
  // Written over in place while it was read, it goes on: the text is no whole file.
  char more = 0;
  if (file.Read(&more, 1, &done) != IO::Error::NoError || done != 0) QN_THROW(ConfigError, "Error reading config file");
  if (file.Close() != IO::Error::NoError) QN_THROW(ConfigError, "Error closing config file");
  return text;
}

void ConfigFilePatcher::WriteText(const IO::Location& target, const std::string& text) {
  // The server's file, outside the library's folders: a link at its name is its administrator's.
  IO::AtomicFileWriter writer(target, {.linkAtTarget = IO::AtomicFileWriter::LinkAtTarget::Follow});
  if (writer.GetStatus() == IO::Error::AccessDenied) {
    QN_THROW(ConfigError, "Could not open config file for writing");  // the folder refuses a new file
  }
  if (writer.GetStatus() != IO::Error::NoError) QN_THROW(ConfigError, "Could not create config file.");
  if (writer.Write(text.data(), text.size()) != IO::Error::NoError || writer.Commit() != IO::Error::NoError) {
    QN_THROW(ConfigError, "Error closing config file");
  }
}

}  // namespace Orvane::Server::Configurator::Core
