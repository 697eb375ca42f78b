#pragma once

#include <cstdint>

#include <QN/UniString.hpp>

namespace QNPref {

// The per-user domain and the machine-wide domain (where installed programs register themselves).
inline constexpr int32_t kUserDomain = 1;
inline constexpr int32_t kMachineDomain = 2;

// An open preference key: a domain and a '\'-separated key path.
class Key {
 public:
  Key(int32_t domain, QN::UniString path) : domain_(domain), path_(std::move(path)) {}
  int32_t GetDomain() const { return domain_; }
  const QN::UniString& GetPath() const { return path_; }

 private:
  int32_t domain_;
  QN::UniString path_;
};

// Opens the key `path` of `domain`, creating it when `create` is set. Returns null when the key does not
// exist or cannot be opened; close a returned key with CloseRootKey.
Key* OpenRootKey(int32_t domain, const QN::UniString& path, bool create = false);
// Opens the subkey `name` of an open key, in the same way.
Key* OpenSubKey(const Key& parent, const QN::UniString& name, bool create = false);
// Closes a key from OpenRootKey or OpenSubKey (null is ignored).
void CloseRootKey(Key* key);

// Each read returns false, leaving `value` unchanged, when the value is missing or of the other kind.
bool GetLongValue(const Key& key, const QN::UniString& name, int64_t& value);
bool GetStringValue(const Key& key, const QN::UniString& name, QN::UniString& value);
// Each write returns false when the value could not be stored.
bool SetLongValue(const Key& key, const QN::UniString& name, int64_t value);
bool SetStringValue(const Key& key, const QN::UniString& name, const QN::UniString& value);

}  // namespace QNPref
