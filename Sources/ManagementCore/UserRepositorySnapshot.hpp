/*
 * Lets code that expects a V2 repository run on lists held in memory. The constructor is the one
 * step that takes the source repository; later reads draw on four private lists, and no member
 * refers back to the source. Because reads, writes and Close are all overridden, a caller needs no
 * separate path for a copy, but one that writes must be ready for the exception.
 */
#pragma once

#include <cstdint>

#include <Orvane/Server/Management/V2/UserRepository.hpp>
#include <QN/Array.hpp>
#include <QN/UniString.hpp>

namespace Orvane::Server::ManagementTool::Core {

// A read-only copy of the custom property definitions, roles, groups and users of a user repository, taken
// once, so that a long request can work on them after the caller has let the repository go. Permissions
// and permission sets are not copied: they read as empty. Every write throws
// Orvane::Server::Management::UserRepositoryException; Close does nothing and the copy is never closed.
//
// Thread rules: one thread at a time.
class UserRepositorySnapshot : public Orvane::Server::Management::V2::UserRepository {
 public:
  using Repository = Orvane::Server::Management::V2::UserRepository;
  // Reads the four lists of `source`; its failures reach the caller.
  explicit UserRepositorySnapshot(Repository& source);

  uint32_t GetCustomPropertyDefinitions(
      QN::PagedArray<Orvane::Server::Management::V1::CustomPropertyDefinition, 8>& list) override;
  bool FindCustomPropertyDefinition(const QN::UniString& name,
                                    Orvane::Server::Management::V1::CustomPropertyDefinition& found) override;
  // This and the two calls below throw rather than change definitions_, so a caller cannot take a
  // change to the copy for a change to the repository.
  void InsertCustomPropertyDefinition(
      const Orvane::Server::Management::V1::CustomPropertyDefinition& definition) override;
  void UpdateCustomPropertyDefinition(const Orvane::Server::Management::V1::CustomPropertyDefinition& old,
                                      const Orvane::Server::Management::V1::CustomPropertyDefinition& updated) override;
  void DeleteCustomPropertyDefinition(
      const Orvane::Server::Management::V1::CustomPropertyDefinition& definition) override;

  // No member holds permissions, so an empty answer here means "not copied", not that the source
  // had none. Code that must resolve permissions needs the real repository.
  uint32_t GetPermissions(QN::PagedArray<Orvane::Server::Management::V1::Permission, 8>& list) override;
  bool GetPermission(const QN::UniString& id, Orvane::Server::Management::V1::Permission& found) override;
  bool FindPermission(const QN::UniString& key, Orvane::Server::Management::V1::Permission& found) override;
  void InsertPermission(const Orvane::Server::Management::V1::Permission& permission) override;
  void UpdatePermission(const Orvane::Server::Management::V1::Permission& permission) override;
  void DeletePermission(const Orvane::Server::Management::V1::Permission& permission) override;

  // The same holds for permission sets: a failed lookup says nothing about the source.
  uint32_t GetPermissionSets(QN::PagedArray<Orvane::Server::Management::V1::PermissionSet, 8>& list) override;
  bool GetPermissionSet(const QN::UniString& id, Orvane::Server::Management::V1::PermissionSet& found) override;
  bool FindPermissionSet(const QN::UniString& key, Orvane::Server::Management::V1::PermissionSet& found) override;
  void InsertPermissionSet(const Orvane::Server::Management::V1::PermissionSet& set) override;
  void UpdatePermissionSet(const Orvane::Server::Management::V1::PermissionSet& set) override;
  void DeletePermissionSet(const Orvane::Server::Management::V1::PermissionSet& set) override;

  uint32_t GetRoles(QN::PagedArray<Orvane::Server::Management::V1::Role, 8>& list) override;
  bool GetRole(const QN::UniString& id, Orvane::Server::Management::V1::Role& found) override;
  bool FindRole(const QN::UniString& key, Orvane::Server::Management::V1::Role& found) override;
  void InsertRole(const Orvane::Server::Management::V1::Role& role) override;
  void UpdateRole(const Orvane::Server::Management::V1::Role& role) override;
  void DeleteRole(const Orvane::Server::Management::V1::Role& role) override;

  uint32_t GetGroups(QN::PagedArray<Orvane::Server::Management::V1::Group, 8>& list) override;
  bool GetGroup(const QN::UniString& id, Orvane::Server::Management::V1::Group& found) override;
  bool FindGroup(const QN::UniString& key, Orvane::Server::Management::V1::Group& found) override;
  void InsertGroup(const Orvane::Server::Management::V1::Group& group) override;
  void UpdateGroup(const Orvane::Server::Management::V1::Group& group) override;
  void DeleteGroup(const Orvane::Server::Management::V1::Group& group) override;

  // Users are the V2 type, while definitions, roles and groups are V1 types. The parameter types
  // must match the base class exactly, or override fails to compile.
  uint32_t GetUsers(QN::PagedArray<Orvane::Server::Management::V2::User, 8>& list) override;
  bool GetUser(const QN::UniString& id, Orvane::Server::Management::V2::User& found) override;
  bool FindUser(const QN::UniString& key, Orvane::Server::Management::V2::User& found) override;
  // Takes a login name where FindUser takes a key. Both are plain texts, so the compiler does not
  // notice when one is passed for the other.
  bool FindUserByLoginName(const QN::UniString& login, Orvane::Server::Management::V2::User& found) override;
  void InsertUser(const Orvane::Server::Management::V2::User& user) override;
  void UpdateUser(const Orvane::Server::Management::V2::User& user) override;
  void DeleteUser(const Orvane::Server::Management::V2::User& user) override;

  bool IsClosed() const override { return false; }
  // Does nothing, so code that closes its repository when done can be handed the copy, and reads
  // after that still find the lists. Their memory goes with the object, not with this call.
  void Close() override {}

 private:
  // The lists are held by value, which is what frees the copy from the source's lifetime. A
  // further kind of entry to be copied needs a list here and a read in the constructor.
  QN::PagedArray<Orvane::Server::Management::V1::CustomPropertyDefinition, 8> definitions_;
  QN::PagedArray<Orvane::Server::Management::V1::Role, 8> roles_;
  QN::PagedArray<Orvane::Server::Management::V1::Group, 8> groups_;
  QN::PagedArray<Orvane::Server::Management::V2::User, 8> users_;
};

}  // namespace Orvane::Server::ManagementTool::Core
