/*
 * Finds a server's users by login name, credentials or id, and works out full names and the next
 * free user number. Found users are pointers into the users vector, valid until it changes.
 */
#include <ServerSim/UserStore.hpp>

#include <algorithm>

namespace ServerSim {

const QN::UniString GroupIds::Administrators = "{00000000-0000-0000-0000-0000000000A1}";
const QN::UniString GroupIds::ProjectManagers = "{00000000-0000-0000-0000-0000000000A2}";
const QN::UniString GroupIds::EveryOne = "{00000000-0000-0000-0000-0000000000A3}";

QN::UniString User::GetFullName() const {
  if (firstName.IsEmpty()) return lastName;
  if (lastName.IsEmpty()) return firstName;
  return firstName + QN::UniString(" ") + lastName;
}

namespace {

// The pointer to member picks the text field to compare, so one loop serves both logins and ids.
template <typename T, typename Key>
T* FindBy(std::vector<T>& items, Key T::*field, const QN::UniString& value, QN::CaseSensitivity cs) {
  for (T& item : items) {
    if ((item.*field).IsEqual(value, cs)) return &item;
  }
  return nullptr;
}

}  // namespace

User* UserStore::FindUserByLogin(const QN::UniString& login) {
  return FindBy(users, &User::login, login, QN::CaseInsensitive);
}

const User* UserStore::FindUserByLogin(const QN::UniString& login) const {
  return const_cast<UserStore*>(this)->FindUserByLogin(login);
}

const User* UserStore::FindUserByCredentials(const QN::UniString& login, const QN::UniString& password) const {
  const User* user = FindUserByLogin(login);
  // An account stored without a password would equal an empty input, hence the separate test for
  // emptiness.
  return user != nullptr && !password.IsEmpty() && user->password == password ? user : nullptr;
}

User* UserStore::FindUserById(const QN::UniString& id) { return FindBy(users, &User::id, id, QN::CaseInsensitive); }

// Goes one above the highest number in use, without filling gaps: 1 for an empty store, 8 after 3
// and 7.
uint16_t UserStore::NextUserNumber() const {
  uint16_t highest = 0;
  for (const User& u : users) highest = std::max(highest, u.number);
  return static_cast<uint16_t>(highest + 1);
}

}  // namespace ServerSim
