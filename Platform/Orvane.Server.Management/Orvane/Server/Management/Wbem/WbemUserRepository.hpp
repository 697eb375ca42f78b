#pragma once

#include <atomic>
#include <string>
#include <vector>

#include <Orvane/Server/Management/V1/UserRepository.hpp>
#include <Orvane/Server/Management/V2/UserRepository.hpp>
#include <Orvane/Server/Management/Wbem/Target.hpp>

namespace Orvane::Server::Management::Wbem {

// The user repository of a simulated server, for both generations. Every operation is one call to the
// world ("UserRepository.<Operation>") that faults can hold or fail.
//
// Thread rules: one thread at a time. IsClosed and Close: any thread, also while an operation runs.
class WbemUserRepository : public V1::UserRepository, public V2::UserRepository {
 public:
  explicit WbemUserRepository(Target target) : target_(std::move(target)) {}

  uint32_t GetCustomPropertyDefinitions(QN::PagedArray<V1::CustomPropertyDefinition, 8>& list) override;
  bool FindCustomPropertyDefinition(const QN::UniString& name, V1::CustomPropertyDefinition& found) override;
  void InsertCustomPropertyDefinition(const V1::CustomPropertyDefinition& definition) override;
  void UpdateCustomPropertyDefinition(const V1::CustomPropertyDefinition& old,
                                      const V1::CustomPropertyDefinition& updated) override;
  void DeleteCustomPropertyDefinition(const V1::CustomPropertyDefinition& definition) override;

  uint32_t GetPermissions(QN::PagedArray<V1::Permission, 8>& list) override;
  bool GetPermission(const QN::UniString& id, V1::Permission& found) override;
  bool FindPermission(const QN::UniString& key, V1::Permission& found) override;
  void InsertPermission(const V1::Permission& permission) override;
  void UpdatePermission(const V1::Permission& permission) override;
  void DeletePermission(const V1::Permission& permission) override;

  uint32_t GetPermissionSets(QN::PagedArray<V1::PermissionSet, 8>& list) override;
  bool GetPermissionSet(const QN::UniString& id, V1::PermissionSet& found) override;
  bool FindPermissionSet(const QN::UniString& key, V1::PermissionSet& found) override;
  void InsertPermissionSet(const V1::PermissionSet& set) override;
  void UpdatePermissionSet(const V1::PermissionSet& set) override;
  void DeletePermissionSet(const V1::PermissionSet& set) override;

  uint32_t GetRoles(QN::PagedArray<V1::Role, 8>& list) override;
  bool GetRole(const QN::UniString& id, V1::Role& found) override;
  bool FindRole(const QN::UniString& key, V1::Role& found) override;
  void InsertRole(const V1::Role& role) override;
  void UpdateRole(const V1::Role& role) override;
  void DeleteRole(const V1::Role& role) override;

  uint32_t GetGroups(QN::PagedArray<V1::Group, 8>& list) override;
  bool GetGroup(const QN::UniString& id, V1::Group& found) override;
  bool FindGroup(const QN::UniString& key, V1::Group& found) override;
  void InsertGroup(const V1::Group& group) override;
  void UpdateGroup(const V1::Group& group) override;
  void DeleteGroup(const V1::Group& group) override;

  uint32_t GetUsers(QN::PagedArray<V2::User, 8>& list) override;
  bool GetUser(const QN::UniString& id, V2::User& found) override;
  bool FindUser(const QN::UniString& key, V2::User& found) override;
  bool FindUserByLoginName(const QN::UniString& login, V2::User& found) override;
  bool FindUserByLoginName(const QN::UniString& login, V1::User& found) override;
  void InsertUser(const V2::User& user) override;
  void UpdateUser(const V2::User& user) override;
  void DeleteUser(const V2::User& user) override;

  bool IsClosed() const override { return closed_.load(); }
  // Told to the server ("UserRepository.Close") after the repository is marked closed, so a failed Close (the
  // server is gone) leaves it closed all the same.
  void Close() override;

 private:
  // Admits the call, then runs `body` on the server's user store under the world's lock.
  template <typename Body>
  auto Run(const char* operation, std::vector<QN::UniString> arguments, Body body);

  Target target_;
  std::atomic<bool> closed_{false};
};

}  // namespace Orvane::Server::Management::Wbem
