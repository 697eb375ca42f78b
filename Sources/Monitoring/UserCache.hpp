#pragma once

#include <QN/IChannelX.hpp>
#include <QN/OChannelX.hpp>
#include <QN/UniString.hpp>

// One member of a cached project: the login name and the text shown for it (first name, a blank and last
// name of the matching user record, or the login name when no user record matches). Two members are equal
// when their login names are; the display name plays no part.
//
// Stored record: login name, display name (each a cache string, CacheRecord.hpp).
//
// Thread rules: one thread at a time (a value type).
class UserCache {
 public:
  UserCache() = default;
  UserCache(QN::UniString loginName, QN::UniString displayName)
      : loginName_(std::move(loginName)), displayName_(std::move(displayName)) {}

  QN::UniString GetLoginName() const { return loginName_; }
  QN::UniString GetDisplayName() const { return displayName_; }

  bool operator==(const UserCache& other) const { return loginName_ == other.loginName_; }

  void Write(QN::OChannelX& channel) const;
  // A string that ends before its count throws QN::DataIntegrityException.
  void Read(QN::IChannelX& channel);

 private:
  QN::UniString loginName_;
  QN::UniString displayName_;
};
