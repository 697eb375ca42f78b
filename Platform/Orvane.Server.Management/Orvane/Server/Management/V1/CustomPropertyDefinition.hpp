#pragma once

#include <cstdint>

#include <QN/UniString.hpp>

namespace Orvane::Server::Management::V1 {

// The definition of a custom user property; its name is its key.
//
// Thread rules: one thread at a time (a value type).
class CustomPropertyDefinition {
 public:
  CustomPropertyDefinition() = default;
  explicit CustomPropertyDefinition(QN::UniString name) : name_(std::move(name)) {}

  const QN::UniString& GetName() const { return name_; }
  void SetName(const QN::UniString& name) { name_ = name; }

  bool Equals(const CustomPropertyDefinition& other) const { return name_ == other.name_; }
  bool operator==(const CustomPropertyDefinition& other) const { return name_ == other.name_; }
  uint32_t GenerateHashValue() const { return name_.GenerateHashValue(); }

 private:
  QN::UniString name_;
};

}  // namespace Orvane::Server::Management::V1
