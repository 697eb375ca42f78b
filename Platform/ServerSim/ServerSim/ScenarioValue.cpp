#include <ServerSim/ScenarioValue.hpp>

#include <algorithm>
#include <set>
#include <vector>

#include <QN/Exceptions.hpp>

namespace ServerSim {

namespace {

// A member name as a JSON pointer token: "~" and "/" escaped.
std::string PointerToken(const std::string& key) {
  std::string token;
  for (char c : key) {
    if (c == '~')
      token += "~0";
    else if (c == '/')
      token += "~1";
    else
      token += c;
  }
  return token;
}

// The value as the message shows it: short values whole, long ones cut (never inside a character).
std::string Shown(const nlohmann::json& value) {
  constexpr size_t kLongest = 60;
  std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (text.size() <= kLongest) return text;
  size_t cut = kLongest;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut) + "...";
}

// "line 3, column 5" of the byte at `offset` of `text`, counted as the JSON library counts its places.
std::string PlaceOf(std::string_view text, size_t offset) {
  offset = std::min(offset, text.size());
  const std::string_view before = text.substr(0, offset);
  const size_t lineStart = before.rfind('\n');
  const size_t line = static_cast<size_t>(std::count(before.begin(), before.end(), '\n')) + 1;
  const size_t column = lineStart == std::string_view::npos ? offset : offset - lineStart - 1;
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

[[noreturn]] void RefuseText(const std::string& message) {
  QN_THROW(QN::DataIntegrityException, QN::UniString("the document is not JSON: ") + QN::UniString(message));
}

// The offset just past the first bracket that opens a value nested deeper than `deepest`; none when no value
// is. Brackets inside texts do not count.
std::optional<size_t> FindTooDeep(std::string_view text, size_t deepest) {
  size_t depth = 0;
  bool inText = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inText) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inText = false;
    } else if (c == '"') {
      inText = true;
    } else if (c == '{' || c == '[') {
      if (++depth > deepest) return i + 1;
    } else if ((c == '}' || c == ']') && depth > 0) {
      --depth;
    }
  }
  return std::nullopt;
}

// Reads the document without keeping it, to find what the JSON library would refuse with its own words and what
// it would take without a word: a syntax error keeps the library's message, which names its line and column; a
// number a double cannot hold is named with its place; a member named twice in one object (the library keeps
// the last) is named with its JSON pointer.
class SyntaxCheck : public nlohmann::json_sax<nlohmann::json> {
 public:
  explicit SyntaxCheck(std::string_view text) : text_(text) {}
  bool null() override { return Value(); }
  bool boolean(bool) override { return Value(); }
  bool number_integer(number_integer_t) override { return Value(); }
  bool number_unsigned(number_unsigned_t) override { return Value(); }
  bool number_float(number_float_t, const string_t&) override { return Value(); }
  bool string(string_t&) override { return Value(); }
  bool binary(binary_t&) override { return Value(); }
  bool start_object(std::size_t) override { return Open(/*object=*/true); }
  bool key(string_t& name) override;
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(/*object=*/false); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t position, const std::string& lastToken,
                   const nlohmann::detail::exception& error) override {
    if (error.id == kNumberOverflow) {
      RefuseText(PlaceOf(text_, position) + ": expected a number a double can hold, found " + lastToken);
    }
    // The library's message reads "[json.exception.parse_error.101] parse error at line 3, column 5: ...".
    std::string message = error.what();
    const size_t start = message.find("] ");
    if (start != std::string::npos) message = message.substr(start + 2);
    RefuseText(message);
  }

 private:
  // An object or array being read: the members named so far, or the number of items; and the pointer token of
  // the value being read in it.
  struct Level {
    bool object = false;
    std::set<std::string> names;
    size_t items = 0;
    std::string token;
  };

  // A value starts: in an array, it is the next item.
  bool Value() {
    if (!open_.empty() && !open_.back().object) open_.back().token = std::to_string(open_.back().items++);
    return true;
  }
  bool Open(bool object) {
    Value();
    open_.push_back(Level{object, {}, 0, {}});
    return true;
  }
  bool Close() {
    open_.pop_back();
    return true;
  }

  static constexpr int kNumberOverflow = 406;
  std::string_view text_;
  std::vector<Level> open_;
};

bool SyntaxCheck::key(string_t& name) {
  Level& object = open_.back();
  object.token = PointerToken(name);
  if (object.names.insert(name).second) return true;
  std::string path;
  for (const Level& level : open_) path += "/" + level.token;
  QN_THROW(QN::DataIntegrityException,
           QN::UniString(path + ": expected a member named once in its object, found a second member " +
                         Shown(nlohmann::json(name))));
}

}  // namespace

ScenarioValue::ScenarioValue(const nlohmann::json& document) : value_(&document) {}

nlohmann::json ScenarioValue::ParseDocument(std::string_view text) {
  if (text.size() > kLargestDocument) {
    QN_THROW(QN::DataIntegrityException,
             QN::UniString("the document: expected at most " + std::to_string(kLargestDocument) + " bytes, found " +
                           std::to_string(text.size()) + " bytes"));
  }
  if (const std::optional<size_t> tooDeep = FindTooDeep(text, kDeepestNesting)) {
    RefuseText(PlaceOf(text, *tooDeep) + ": expected values nested at most " + std::to_string(kDeepestNesting) +
               " deep, found deeper ones");
  }
  SyntaxCheck check(text);
  nlohmann::json::sax_parse(text, &check);
  nlohmann::json document = nlohmann::json::parse(text);
  ScenarioValue(document).RequireObject();
  return document;
}

bool ScenarioValue::Has(const char* key) const { return value_->is_object() && value_->contains(key); }

ScenarioValue ScenarioValue::Member(const char* key) const {
  return ScenarioValue(value_->at(key), path_ + "/" + PointerToken(key));
}

void ScenarioValue::RequireObject() const {
  if (!value_->is_object()) Refuse("an object");
}

ScenarioValue ScenarioValue::At(const char* key) const {
  RequireObject();
  if (!value_->contains(key)) {
    QN_THROW(QN::DataIntegrityException, QN::UniString((path_.empty() ? "the document" : path_) +
                                                       ": expected a member \"" + key + "\", found none"));
  }
  return Member(key);
}

std::optional<ScenarioValue> ScenarioValue::Find(const char* key) const {
  RequireObject();
  if (!value_->contains(key)) return std::nullopt;
  return Member(key);
}

std::vector<ScenarioValue> ScenarioValue::Items(const char* key) const {
  const std::optional<ScenarioValue> member = Find(key);
  return member ? member->Items() : std::vector<ScenarioValue>();
}

std::vector<ScenarioValue> ScenarioValue::Items(size_t count) const {
  if (!value_->is_array() || (count != 0 && value_->size() != count)) {
    Refuse(count == 0 ? std::string("an array") : "an array of " + std::to_string(count) + " items");
  }
  std::vector<ScenarioValue> items;
  for (size_t i = 0; i < value_->size(); ++i)
    items.push_back(ScenarioValue((*value_)[i], path_ + "/" + std::to_string(i)));
  return items;
}

QN::UniString ScenarioValue::Text() const {
  if (!value_->is_string()) Refuse("a text");
  return QN::UniString(value_->get<std::string>());
}

bool ScenarioValue::IsWholeIn(int64_t minimum, int64_t maximum) const {
  // JSON numbers without a sign arrive unsigned, and may lie beyond the signed range.
  if (value_->is_number_unsigned()) {
    const uint64_t value = value_->get<uint64_t>();
    return (minimum <= 0 || value >= static_cast<uint64_t>(minimum)) && value <= static_cast<uint64_t>(maximum);
  }
  return value_->is_number_integer() && value_->get<int64_t>() >= minimum && value_->get<int64_t>() <= maximum;
}

int64_t ScenarioValue::Integer(int64_t minimum, int64_t maximum) const {
  if (!IsWholeIn(minimum, maximum)) {
    Refuse("a whole number from " + std::to_string(minimum) + " to " + std::to_string(maximum));
  }
  return value_->get<int64_t>();
}

uint16_t ScenarioValue::Port() const {
  if (!IsWholeIn(0, 65535)) Refuse("a port number from 0 to 65535");
  return static_cast<uint16_t>(value_->get<int64_t>());
}

QN::UniString ScenarioValue::Text(const char* key, const char* fallback) const {
  const std::optional<ScenarioValue> member = Find(key);
  return member ? member->Text() : QN::UniString(fallback);
}

int64_t ScenarioValue::Integer(const char* key, int64_t minimum, int64_t maximum, int64_t fallback) const {
  const std::optional<ScenarioValue> member = Find(key);
  return member ? member->Integer(minimum, maximum) : fallback;
}

uint16_t ScenarioValue::Port(const char* key, uint16_t fallback) const {
  const std::optional<ScenarioValue> member = Find(key);
  return member ? member->Port() : fallback;
}

bool ScenarioValue::Flag(const char* key, bool fallback) const {
  const std::optional<ScenarioValue> member = Find(key);
  if (!member) return fallback;
  if (!member->value_->is_boolean()) member->Refuse("true or false");
  return member->value_->get<bool>();
}

void ScenarioValue::RequireKnownMembers(const std::vector<std::string_view>& known) const {
  RequireObject();
  for (const auto& member : value_->items()) {
    const std::string& key = member.key();
    if (std::find(known.begin(), known.end(), std::string_view(key)) != known.end()) continue;
    std::string names;
    for (std::string_view name : known) names += (names.empty() ? "\"" : ", \"") + std::string(name) + "\"";
    QN_THROW(QN::DataIntegrityException,
             QN::UniString(path_ + "/" + PointerToken(key) + ": expected one of the members " + names +
                           ", found a member " + Shown(nlohmann::json(key))));
  }
}

void ScenarioValue::Refuse(const std::string& expected) const {
  QN_THROW(QN::DataIntegrityException, QN::UniString((path_.empty() ? "the document" : path_) + ": expected " +
                                                     expected + ", found " + Shown(*value_)));
}

}  // namespace ServerSim
