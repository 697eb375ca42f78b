/*
 * Opens preference keys and passes reads and writes of their values to the single Store. A Key
 * carries just a domain and a path, so closing one only frees the object, and each access looks
 * the path up again.
 */
#include <QNPref/Key.hpp>

#include <QNPref/Store.hpp>

namespace QNPref {

namespace {

template <typename T>
bool ReadAs(const Key& key, const QN::UniString& name, T& value) {
  std::optional<Store::Value> stored = Store::GetInstance().Read(key.GetDomain(), key.GetPath(), name);
  if (!stored) return false;
  // Null when the value holds the other type: a stored number is not converted for a text read.
  const T* typed = std::get_if<T>(&*stored);
  if (typed == nullptr) return false;
  value = *typed;
  return true;
}

}  // namespace

Key* OpenRootKey(int32_t domain, const QN::UniString& path, bool create) {
  Store& store = Store::GetInstance();
  if (store.IsOpenFailing()) return nullptr;
  // CreateKey runs only for a missing key with create set.
  if (!store.KeyExists(domain, path) && (!create || !store.CreateKey(domain, path))) return nullptr;
  return new Key(domain, path);
}

Key* OpenSubKey(const Key& parent, const QN::UniString& name, bool create) {
  // The parent's existence is not checked here; only its domain and path are used.
  return OpenRootKey(parent.GetDomain(), parent.GetPath() + "\\" + name, create);
}

void CloseRootKey(Key* key) { delete key; }

bool GetLongValue(const Key& key, const QN::UniString& name, int64_t& value) { return ReadAs(key, name, value); }

bool GetStringValue(const Key& key, const QN::UniString& name, QN::UniString& value) {
  return ReadAs(key, name, value);
}

bool SetLongValue(const Key& key, const QN::UniString& name, int64_t value) {
  return Store::GetInstance().Write(key.GetDomain(), key.GetPath(), name, value);
}

bool SetStringValue(const Key& key, const QN::UniString& name, const QN::UniString& value) {
  return Store::GetInstance().Write(key.GetDomain(), key.GetPath(), name, value);
}

}  // namespace QNPref
