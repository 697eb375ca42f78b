/*
 * Reads and writes named values under one fixed per-user path, through a Key that the session
 * owns. Whether there is a key is decided once, in the constructor; without one, getters return
 * the caller's default and setters return false.
 */
#include <QNPref/FixPathSession.hpp>

#include <QNPref/Store.hpp>

namespace QNPref {

namespace {

// An empty path gives Software\OVClient and "Log" gives Software\OVClient\Log.
QN::UniString SessionPath(const QN::UniString& path) {
  QN::UniString full("Software\\OVClient");
  if (!path.IsEmpty()) full += QN::UniString("\\") + path;
  return full;
}

}  // namespace

// The key is made by the first value stored, so a session that only reads writes nothing.
FixPathSession::FixPathSession(const QN::UniString& path)
    : key_(Store::GetInstance().IsOpenFailing() ? nullptr : new Key(kUserDomain, SessionPath(path))) {}

FixPathSession::~FixPathSession() { delete key_; }

int64_t FixPathSession::GetLongValue(const QN::UniString& name, int64_t defaultValue) const {
  // The default goes in first because a read that finds no number leaves the variable unchanged.
  int64_t value = defaultValue;
  if (key_ != nullptr) QNPref::GetLongValue(*key_, name, value);
  return value;
}

QN::UniString FixPathSession::GetStringValue(const QN::UniString& name, const QN::UniString& defaultValue) const {
  QN::UniString value = defaultValue;
  if (key_ != nullptr) QNPref::GetStringValue(*key_, name, value);
  return value;
}

bool FixPathSession::SetLongValue(const QN::UniString& name, int64_t value) {
  return key_ != nullptr && QNPref::SetLongValue(*key_, name, value);
}

bool FixPathSession::SetStringValue(const QN::UniString& name, const QN::UniString& value) {
  return key_ != nullptr && QNPref::SetStringValue(*key_, name, value);
}

}  // namespace QNPref
