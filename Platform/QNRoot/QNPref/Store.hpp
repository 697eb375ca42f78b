#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <QN/Lock.hpp>
#include <QN/ThreadAnnotations.hpp>
#include <QN/UniString.hpp>

namespace QNPref {

// The preference domains: small named values under keys with '\'-separated paths, standing in for the
// system registry. One file per domain ("domain-N.prefs") under a root folder, or only memory (tests). Key
// paths and value names compare without regard to case. Every change is a locked read-modify-write of the
// domain's file, written to a temporary file (made anew for the owner alone, never through a link) and
// renamed over it, so a failed write leaves the previous file and concurrent processes lose no change.
// Lines the store cannot read are kept as they are. A missing domain file is an empty domain; one that
// exists but cannot be read whole (no permission, a read error) shows no keys and is never written over,
// so a change to it fails and every value it holds stays.
//
// The default root folder is OVClient/Preferences in $XDG_CONFIG_HOME, else .config/OVClient/Preferences
// in $HOME, else in the home folder the user database gives. Without any home folder there is no root:
// nothing reads and every change fails (a shared folder such as /tmp is never taken).
//
// Thread rules: any thread.
class Store {
 public:
  using Value = std::variant<int64_t, QN::UniString>;

  static Store& GetInstance();

  // False also when the domain file cannot be read.
  bool KeyExists(int32_t domain, const QN::UniString& key);
  // Returns false when the key could not be created (the domain file cannot be read or written).
  bool CreateKey(int32_t domain, const QN::UniString& key);
  // Nothing also when the domain file cannot be read.
  std::optional<Value> Read(int32_t domain, const QN::UniString& key, const QN::UniString& name);
  // Creates the key when missing. Returns false when the change could not be stored (the domain file
  // cannot be read or written).
  bool Write(int32_t domain, const QN::UniString& key, const QN::UniString& name, const Value& value);

  // Test control.
  void UseFolder(const std::filesystem::path& root);
  void UseMemory();
  void UseDefaultFolder();
  // The root folder of the domain files (empty: none, or only memory is used).
  std::filesystem::path GetFolder() const;
  // While set, opening any key fails (OpenRootKey, OpenSubKey and FixPathSession find nothing).
  void SetOpenFailure(bool fail);
  bool IsOpenFailing() const;

 private:
  struct Domain {
    std::map<std::u16string, std::map<std::u16string, Value>> keys;  // folded key -> folded name -> value
    std::vector<std::string> unreadable;                             // lines kept verbatim
  };

  Store();
  std::filesystem::path DomainFile(int32_t domain) const QN_REQUIRES(lock_);
  // The domain's content: empty when its file is missing, nothing when the file cannot be read whole or there
  // is no root folder.
  std::optional<Domain> Load(int32_t domain) QN_REQUIRES(lock_);
  // Writes the domain's file (never called for the memory store).
  bool Save(int32_t domain, const Domain& data) QN_REQUIRES(lock_);
  // Runs `change` on the domain's current content and stores the result; false, with nothing stored, when
  // the content could not be read, and false when storing failed.
  template <typename Change>
  bool Modify(int32_t domain, Change change) QN_EXCLUDES(lock_);

  mutable QN::Lock lock_;
  std::filesystem::path root_ QN_GUARDED_BY(lock_);
  bool inMemory_ QN_GUARDED_BY(lock_) = false;
  std::map<int32_t, Domain> memory_ QN_GUARDED_BY(lock_);
  bool openFailure_ QN_GUARDED_BY(lock_) = false;
};

}  // namespace QNPref
