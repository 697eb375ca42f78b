#pragma once

#include <cstdint>

#include <QN/UniString.hpp>

namespace Orvane::Server::Management::V1 {

// An access right. Permissions are told apart by their identifier (operator==, hashing); Equals compares
// the content.
//
// Thread rules: one thread at a time (a value type).
class Permission {
 public:
  Permission() = default;
  Permission(QN::UniString id, QN::UniString name) : id_(std::move(id)), name_(std::move(name)) {}

  const QN::UniString& GetId() const { return id_; }
  void SetId(const QN::UniString& id) { id_ = id; }
  const QN::UniString& GetName() const { return name_; }
  void SetName(const QN::UniString& name) { name_ = name; }

  bool Equals(const Permission& other) const { return id_ == other.id_ && name_ == other.name_; }
  bool operator==(const Permission& other) const { return id_ == other.id_; }
  uint32_t GenerateHashValue() const { return id_.GenerateHashValue(); }

 private:
  QN::UniString id_;
  QN::UniString name_;
};

}  // namespace Orvane::Server::Management::V1
