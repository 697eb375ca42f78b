#pragma once

#include <cstdint>

#include <Orvane/Server/Management/Photo.hpp>
#include <Orvane/Server/Management/V1/User.hpp>
#include <QN/HashTable.hpp>
#include <QN/Ref.hpp>
#include <QN/UniString.hpp>

namespace Orvane::Server::Management::V2 {

// A user account of the second generation: the first generation's record plus the user's colour, photo
// and custom property values.
//
// Thread rules: a value type (the photo is copied with the record, not shared).
class User : public V1::User {
 public:
  User() = default;
  User(const User& other);
  User& operator=(const User& other);

  uint32_t GetColor() const { return color_; }  // 0xRRGGBB
  void SetColor(uint32_t rgb) { color_ = rgb; }
  // May be empty.
  const QN::Ref<Photo, QN::Counter>& GetPhoto() const { return photo_; }
  void SetPhoto(const QN::Ref<Photo, QN::Counter>& photo) { photo_ = photo; }
  const QN::HashTable<QN::UniString, QN::UniString>& GetCustomProperties() const { return customProperties_; }
  void SetCustomProperties(const QN::HashTable<QN::UniString, QN::UniString>& values) { customProperties_ = values; }
  void SetCustomProperty(const QN::UniString& name, const QN::UniString& value) { customProperties_.Put(name, value); }

  bool Equals(const User& other) const;

 private:
  uint32_t color_ = 0;
  QN::Ref<Photo, QN::Counter> photo_;
  QN::HashTable<QN::UniString, QN::UniString> customProperties_;
};

}  // namespace Orvane::Server::Management::V2
