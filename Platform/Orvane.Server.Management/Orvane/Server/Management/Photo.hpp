#pragma once

#include <cstddef>
#include <string>

#include <QN/UniString.hpp>

namespace Orvane::Server::Management {

// A user's picture: its MIME type and bytes.
//
// Thread rules: one thread at a time (a value type).
class Photo {
 public:
  Photo() = default;
  Photo(QN::UniString type, std::string data) : type_(std::move(type)), data_(std::move(data)) {}

  const QN::UniString& GetType() const { return type_; }
  const std::string& GetData() const { return data_; }
  size_t GetSize() const { return data_.size(); }
  bool Equals(const Photo& other) const { return type_ == other.type_ && data_ == other.data_; }

 private:
  QN::UniString type_;
  std::string data_;
};

}  // namespace Orvane::Server::Management
