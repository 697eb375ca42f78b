#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include <QN/UniString.hpp>

namespace ServerSim {

// A value of a scenario document together with its place in it, a JSON pointer ("/servers/1/port"), so that
// every mistake the reader finds names where it is and what was expected:
//
//   /servers/1/port: expected a port number from 0 to 65535, found 70000
//
// Each reader throws QN::DataIntegrityException with such a message; a member that is left out takes the
// fallback given. The value refers into the document, which must outlive it.
//
// Thread rules: one thread at a time (a value type).
class ScenarioValue {
 public:
  // The whole document; "the document" in messages.
  explicit ScenarioValue(const nlohmann::json& document);

  // How deep values may nest in a document: far deeper than a scenario needs, and shallow enough that nothing
  // that walks a value runs out of stack.
  static constexpr size_t kDeepestNesting = 64;

  // How long a document may be: far longer than a scenario needs, and short enough that a run on it is not
  // held up by moving its texts (a project description of many megabytes keeps a request busy for seconds).
  static constexpr size_t kLargestDocument = 1024 * 1024;

  // Parses `text`; a document that is not JSON, not a JSON object, nested deeper than kDeepestNesting or
  // holding a number a double cannot hold is refused naming the line and column; one that names a member twice
  // in an object is refused naming the second (a JSON pointer); one longer than kLargestDocument bytes is refused
  // with its length.
  static nlohmann::json ParseDocument(std::string_view text);

  const std::string& GetPath() const { return path_; }
  const nlohmann::json& GetJson() const { return *value_; }

  // Whether the value is an object with the member `key`.
  bool Has(const char* key) const;
  // The member `key`, which must be there; the value must be an object.
  ScenarioValue At(const char* key) const;
  // The member `key` when it is there.
  std::optional<ScenarioValue> Find(const char* key) const;
  // The items of the array member `key`; none when it is left out.
  std::vector<ScenarioValue> Items(const char* key) const;
  // The items of this value, which must be an array of `count` items (0: any number).
  std::vector<ScenarioValue> Items(size_t count = 0) const;

  // This value as a text, a whole number in [minimum, maximum], a port number.
  QN::UniString Text() const;
  int64_t Integer(int64_t minimum, int64_t maximum) const;
  uint16_t Port() const;

  // The member `key` read as above, or the fallback when the member is left out.
  QN::UniString Text(const char* key, const char* fallback = "") const;
  int64_t Integer(const char* key, int64_t minimum, int64_t maximum, int64_t fallback) const;
  uint16_t Port(const char* key, uint16_t fallback) const;
  bool Flag(const char* key, bool fallback) const;

  // Refuses the first member of this object that is none of `known`, at its place, so that a misspelled
  // member is not left out without a word.
  void RequireKnownMembers(const std::vector<std::string_view>& known) const;

  // Throws the refusal of this value: "<path>: expected <expected>, found <the value>".
  [[noreturn]] void Refuse(const std::string& expected) const;

 private:
  ScenarioValue(const nlohmann::json& value, std::string path) : value_(&value), path_(std::move(path)) {}
  ScenarioValue Member(const char* key) const;
  void RequireObject() const;
  bool IsWholeIn(int64_t minimum, int64_t maximum) const;

  const nlohmann::json* value_;
  std::string path_;
};

}  // namespace ServerSim
