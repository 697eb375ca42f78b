#pragma once

#include <cstdint>

#include <QN/Singleton.hpp>
#include <QN/UniString.hpp>

// Turns a server action name of a project event log into the index of its display text in string list
// 32180 and the id of its icon. The table is fixed; names compare exactly (case and whole text). A name the
// table lacks has text index 0 and icon 0 (none).
//
// A process-wide object without data, made on first use under QN::SingletonLock.
//
// Thread rules: any thread.
class ActionNameTranslator {
 public:
  // The string list of the action texts.
  static constexpr int16_t kTextList = 32180;

  // An action's text index and icon id.
  struct Ids {
    int16_t text = 0;
    int16_t icon = 0;
  };

  static ActionNameTranslator& GetInstance();
  // Both ids in one search of the table, without the instance and so without QN::SingletonLock: a row asks
  // for each action name it is given, a cache of a million rows as often.
  static Ids IdsOf(const QN::UniString& actionName);

  ActionNameTranslator(const ActionNameTranslator&) = delete;
  ActionNameTranslator& operator=(const ActionNameTranslator&) = delete;

  int16_t GetTextResID(const QN::UniString& actionName) const;
  int16_t GetIconResID(const QN::UniString& actionName) const;

 private:
  friend struct QN::LazyInstantiationPolicy;
  ActionNameTranslator() = default;
  ~ActionNameTranslator() = default;
};
