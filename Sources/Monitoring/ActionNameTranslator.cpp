/*
 * Maps an action name to a text index and an icon id by searching a small constant table from the
 * top. Both getters go through the static IdsOf, each call searching anew, and no state changes
 * between calls.
 */
#include "Monitoring/ActionNameTranslator.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

struct Action {
  std::u16string_view name;
  int16_t text;
  int16_t icon;
};

// Names may share numbers: "Lock" and "Reserve" both give 11 and 1510. The array size must follow
// the rows, since one row too many does not compile.
constexpr std::array<Action, 17> kActions = {{
    {u"Send", 1, 1500},
    {u"Put Object", 1, 1500},
    {u"GetAll", 2, 1503},
    {u"GetChanges", 3, 1503},
    {u"PartialGet", 13, 1503},
    {u"Project Backup", 4, 1507},
    {u"Project Restore", 5, 1507},
    {u"Login", 6, 1504},
    {u"Join", 6, 1504},
    {u"Logout", 7, 1505},
    {u"Share", 8, 1506},
    {u"Release", 9, 1508},
    {u"Unlock", 9, 1508},
    {u"Release All", 10, 1509},
    {u"Lock", 11, 1510},
    {u"Reserve", 11, 1510},
    {u"Comment", 12, 1511},
}};

// The result points into the constant table, so it stays valid and is not freed; null means no row
// matched.
const Action* Find(const QN::UniString& name) {
  const auto found = std::find_if(kActions.begin(), kActions.end(),
                                  [&](const Action& action) { return action.name == name.GetContent(); });
  return found == kActions.end() ? nullptr : &*found;
}

}  // namespace

ActionNameTranslator& ActionNameTranslator::GetInstance() {
  return QN::Singleton<ActionNameTranslator, QN::LazyInstantiationPolicy, QN::Synchronized>::GetInstance();
}

ActionNameTranslator::Ids ActionNameTranslator::IdsOf(const QN::UniString& actionName) {
  const Action* action = Find(actionName);
  // "Release All" gives {10, 1509}; "release" matches no row and gives {0, 0}.
  return action != nullptr ? Ids{action->text, action->icon} : Ids{};
}

int16_t ActionNameTranslator::GetTextResID(const QN::UniString& actionName) const { return IdsOf(actionName).text; }

int16_t ActionNameTranslator::GetIconResID(const QN::UniString& actionName) const { return IdsOf(actionName).icon; }
