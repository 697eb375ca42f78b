#include <ServerSim/ScenarioValue.hpp>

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

// The value as the message shows it: short values whole, long ones cut.
std::string Shown(const nlohmann::json& value) {
  constexpr size_t kLongest = 60;
  std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (text.size() > kLongest) text = text.substr(0, kLongest) + "...";
  return text;
}

}  // namespace

ScenarioValue::ScenarioValue(const nlohmann::json& document) : value_(&document) {}

nlohmann::json ScenarioValue::ParseDocument(std::string_view text) {
  nlohmann::json document;
  try {
    document = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    // The library's message reads "[json.exception.parse_error.101] parse error at line 3, column 5: ...".
    std::string message = e.what();
    const size_t start = message.find("] ");
    if (start != std::string::npos) message = message.substr(start + 2);
    QN_THROW(QN::DataIntegrityException, QN::UniString("the document is not JSON: ") + QN::UniString(message));
  }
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

void ScenarioValue::Refuse(const std::string& expected) const {
  QN_THROW(QN::DataIntegrityException, QN::UniString((path_.empty() ? "the document" : path_) + ": expected " +
                                                     expected + ", found " + Shown(*value_)));
}

}  // namespace ServerSim
