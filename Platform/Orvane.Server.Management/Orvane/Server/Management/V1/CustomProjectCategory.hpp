#pragma once

#include <cstdint>

#include <QN/UniString.hpp>

namespace Orvane::Server::Management::V1 {

// A project category that the server's administrators defined; its name is its key.
//
// Thread rules: one thread at a time (a value type).
class CustomProjectCategory {
 public:
  CustomProjectCategory() = default;
  explicit CustomProjectCategory(QN::UniString name) : name_(std::move(name)) {}

  const QN::UniString& GetName() const { return name_; }
  void SetName(const QN::UniString& name) { name_ = name; }

  bool Equals(const CustomProjectCategory& other) const { return name_ == other.name_; }
  bool operator==(const CustomProjectCategory& other) const { return name_ == other.name_; }
  uint32_t GenerateHashValue() const { return name_.GenerateHashValue(); }

 private:
  QN::UniString name_;
};

}  // namespace Orvane::Server::Management::V1
