/*
 * Extends copying and comparison of the first generation's user with colour, photo and custom
 * properties. Both run the base class's version first, and a copy gets its own photo object.
 */
#include <Orvane/Server/Management/V2/User.hpp>

namespace Orvane::Server::Management::V2 {

namespace {

QN::Ref<Photo, QN::Counter> CopyPhoto(const QN::Ref<Photo, QN::Counter>& photo) {
  return photo.IsNull() ? QN::Ref<Photo, QN::Counter>() : QN::MakeRef<Photo>(*photo);
}

bool SamePhoto(const QN::Ref<Photo, QN::Counter>& a, const QN::Ref<Photo, QN::Counter>& b) {
  // Two missing photos are equal; one missing photo is a difference.
  if (a.IsNull() || b.IsNull()) return a.IsNull() == b.IsNull();
  return a->Equals(*b);
}

bool SameProperties(const QN::HashTable<QN::UniString, QN::UniString>& a,
                    const QN::HashTable<QN::UniString, QN::UniString>& b) {
  // Equal sizes and unique names make a one-way lookup enough: {x, y} against {x, z} passes the
  // size test but fails on y.
  if (a.GetSize() != b.GetSize()) return false;
  for (const auto& [name, value] : a) {
    QN::UniString other;
    if (!b.Get(name, &other) || other != value) return false;
  }
  return true;
}

}  // namespace

User::User(const User& other)
    : V1::User(other),
      color_(other.color_),
      photo_(CopyPhoto(other.photo_)),
      customProperties_(other.customProperties_) {}

User& User::operator=(const User& other) {
  if (this == &other) return *this;
  V1::User::operator=(other);
  color_ = other.color_;
  photo_ = CopyPhoto(other.photo_);
  customProperties_ = other.customProperties_;
  return *this;
}

// Not virtual: a call through a V1::User reference compares only the base fields.
bool User::Equals(const User& other) const {
  return V1::User::Equals(other) && color_ == other.color_ && SamePhoto(photo_, other.photo_) &&
         SameProperties(customProperties_, other.customProperties_);
}

}  // namespace Orvane::Server::Management::V2
