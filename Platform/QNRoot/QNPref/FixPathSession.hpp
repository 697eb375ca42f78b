#pragma once

#include <cstdint>

#include <QN/UniString.hpp>
#include <QNPref/Key.hpp>

namespace QNPref {

// Per-user values of this library under a fixed path ("Software\OVClient", plus `path` when not empty), such
// as the date range of the log viewers. A session whose key cannot be opened reads every value as its
// default and stores nothing.
//
// Thread rules: bound to one thread. Each thread opens its own session; the store behind the sessions: any
// thread.
class FixPathSession {
 public:
  explicit FixPathSession(const QN::UniString& path);
  ~FixPathSession();
  FixPathSession(const FixPathSession&) = delete;
  FixPathSession& operator=(const FixPathSession&) = delete;

  bool IsOpen() const { return key_ != nullptr; }
  int64_t GetLongValue(const QN::UniString& name, int64_t defaultValue) const;
  QN::UniString GetStringValue(const QN::UniString& name, const QN::UniString& defaultValue) const;
  // Returns false when the value could not be stored.
  bool SetLongValue(const QN::UniString& name, int64_t value);
  bool SetStringValue(const QN::UniString& name, const QN::UniString& value);

 private:
  Key* key_;
};

}  // namespace QNPref
