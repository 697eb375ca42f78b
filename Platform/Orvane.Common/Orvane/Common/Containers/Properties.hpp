#pragma once

#include <QN/HashTable.hpp>
#include <QN/UniString.hpp>

namespace Orvane::Common::Containers {

// A set of named text properties, such as the URL, principal and credentials a repository factory
// connects with. Setting a name that exists replaces its value.
//
// Thread rules: one thread at a time (a value type).
class Properties {
 public:
  virtual ~Properties() = default;

  void SetProperty(const QN::UniString& name, const QN::UniString& value) { values_.Put(name, value); }
  bool HasProperty(const QN::UniString& name) const { return values_.ContainsKey(name); }
  // The value, or an empty text when the property is not set.
  QN::UniString GetProperty(const QN::UniString& name) const {
    QN::UniString value;
    values_.Get(name, &value);
    return value;
  }
  size_t GetSize() const { return values_.GetSize(); }

 private:
  QN::HashTable<QN::UniString, QN::UniString> values_;
};

}  // namespace Orvane::Common::Containers
