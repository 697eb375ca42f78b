/*
 * Exercises user repositories against a simulated server: login, lookups, writes and the mapping
 * of server failures to exception types. Most tests open a second-generation repository on port
 * 5689 as "anna", act through it, and read records back, because local copies do not follow
 * changes made on the server. The simulated world also gives access to recorded calls and stored
 * users. The last test compares records in memory and needs no connection.
 */
#include <Orvane/Server/Management/Exceptions.hpp>
#include <Orvane/Server/Management/V1/GroupIdentifiers.hpp>
#include <Orvane/Server/Management/V1/UserRepositoryFactory.hpp>
#include <Orvane/Server/Management/V2/UserRepositoryFactory.hpp>

#include "Fixture.hpp"

namespace {

namespace M = Orvane::Server::Management;

class UserRepositoryTest : public ManagementFixture {
 protected:
  // The defaults are a login that works, so a test passes arguments only when it wants another
  // user or a failing login.
  QN::CountedPtr<M::V2::UserRepository> Open(const char* user = "anna", const char* password = "pw") {
    return M::V2::UserRepositoryFactory::GetFactory("WBEM")->CreateRepository(UserProperties(5689, user, password),
                                                                              true);
  }
};

TEST_F(UserRepositoryTest, FactoriesAreFoundByName) {
  EXPECT_FALSE(M::V2::UserRepositoryFactory::GetFactory("WBEM").IsNull());
  EXPECT_TRUE(M::V2::UserRepositoryFactory::GetFactory("LDAP").IsNull());
}

TEST_F(UserRepositoryTest, LoginIsCheckedAgainstTheServersUsers) {
  EXPECT_FALSE(Open().IsNull());
  EXPECT_THROW(Open("anna", "wrong"), M::UserRepositoryConnectionException);
  EXPECT_THROW(Open("nobody", "pw"), M::UserRepositoryConnectionException);
  // Refused logins are recorded as well: index 0 is the good login, 1 the wrong password and 2 the
  // unknown user. Index 1 is examined because its single argument shows that the mistyped password
  // was left out too.
  auto calls = world_->FindCalls("srv1", "UserRepository.Connect");
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[1].arguments, std::vector<QN::UniString>{"anna"}) << "the principal is recorded, never the password";
}

TEST_F(UserRepositoryTest, AnAddressWithoutManagementServiceGivesNothing) {
  auto factory = M::V2::UserRepositoryFactory::GetFactory("WBEM");
  // No service at the address gives null, unlike a refused login, which throws. An unused port
  // such as 9999 is treated the same way as the model port.
  EXPECT_TRUE(factory->CreateRepository(UserProperties(5678, "anna", "pw"), true).IsNull()) << "the model port";
  EXPECT_TRUE(factory->CreateRepository(UserProperties(9999, "anna", "pw"), true).IsNull());
}

TEST_F(UserRepositoryTest, UsersCarryGroupsRolesAndDefaultRoleButNoPassword) {
  auto repository = Open();
  M::V2::User ben;
  // The search ignores case, and the record comes back with the login name as stored, "ben".
  ASSERT_TRUE(repository->FindUserByLoginName("BEN", ben));
  EXPECT_EQ(ben.GetLoginName(), QN::UniString("ben"));
  EXPECT_TRUE(ben.GetPassword().IsEmpty());
  ASSERT_FALSE(ben.GetDefaultRole().IsNull());
  EXPECT_EQ(ben.GetDefaultRole()->GetName(), QN::UniString("Readers"));
  EXPECT_EQ(ben.GetDefaultRole()->GetPermissions().GetSize(), 1u);
  EXPECT_TRUE(ben.IsInGroup(M::V1::GroupIdentifiers::EveryOne));
  M::V2::User anna;
  ASSERT_TRUE(repository->FindUser("anna", anna));
  EXPECT_TRUE(anna.IsInGroup(M::V1::GroupIdentifiers::Administrators));
  M::V2::User byId;
  EXPECT_TRUE(repository->GetUser(anna.GetId(), byId));
  // A login name is no identifier, so this returns false although FindUser accepted the same text
  // above.
  EXPECT_FALSE(repository->GetUser("anna", byId)) << "get looks up identifiers only";
}

TEST_F(UserRepositoryTest, TheFirstGenerationFactoryReadsGroups) {
  // Logs in as ben, who is not the user being read, on the port of the first generation.
  auto repository =
      M::V1::UserRepositoryFactory::GetFactory("WBEM")->CreateRepository(UserProperties(5679, "ben", "secret"), true);
  M::V1::User anna;
  ASSERT_TRUE(repository->FindUserByLoginName("anna", anna));
  EXPECT_TRUE(anna.IsInGroup(M::V1::GroupIdentifiers::Administrators));
  EXPECT_FALSE(repository->FindUserByLoginName("carl", anna));
}

TEST_F(UserRepositoryTest, WritesKeepNamesUniqueAndReferencesIntact) {
  auto repository = Open();
  M::V1::Role readers;
  // The stored role is fetched so that the delete below addresses the real one.
  ASSERT_TRUE(repository->FindRole("Readers", readers));

  M::V1::Role copy("R-2", "readers");
  EXPECT_THROW(repository->InsertRole(copy), M::UserRepositoryObjectAlreadyExistsException) << "names ignore case";
  // A name made of a blank alone fails validation.
  EXPECT_THROW(repository->InsertRole(M::V1::Role("R-3", " ")), M::UserRepositoryValidatorException);
  // A role cannot be deleted while a user refers to it, which keeps default roles from pointing at
  // nothing.
  EXPECT_THROW(repository->DeleteRole(readers), M::UserRepositoryObjectInUseException) << "ben's default role";
  EXPECT_THROW(repository->UpdateRole(M::V1::Role("R-9", "Ghost")), M::UserRepositoryObjectNotFoundException);
  EXPECT_THROW(repository->DeleteGroup(M::V1::Group(M::V1::GroupIdentifiers::Administrators, "")),
               M::UserRepositoryObjectInUseException);

  M::V2::User carl;
  carl.SetId("U-CARL");
  carl.SetLoginName("carl");
  carl.SetPassword("c-pw");
  repository->InsertUser(carl);
  carl.SetLastName("Nils");
  // Clears the password in the local record, which stands for "unchanged" in an update. The last
  // name is changed alongside so that the update has something to write.
  carl.SetPassword(QN::UniString());
  repository->UpdateUser(carl);
  // Stored passwords are not handed out by the repository, so a fresh login with the first
  // password is the proof that it survived.
  EXPECT_FALSE(M::V2::UserRepositoryFactory::GetFactory("WBEM")
                   ->CreateRepository(UserProperties(5689, "carl", "c-pw"), true)
                   .IsNull())
      << "an update without password keeps the stored one";
  M::V2::User clash = carl;
  // A new identifier with the same login name, so the name alone causes the refusal.
  clash.SetId("U-OTHER");
  EXPECT_THROW(repository->InsertUser(clash), M::UserRepositoryObjectAlreadyExistsException);

  QN::PagedArray<M::V2::User, 8> users;
  // Anna, ben and carl make 3; the refused insert left nothing behind.
  EXPECT_EQ(repository->GetUsers(users), 3u);
  EXPECT_EQ(users.GetSize(), 3u);
  auto server = world_->GetServer("srv1");
  EXPECT_EQ(server->users.FindUserByLogin("carl")->number, 3) << "a new user gets the next user number";
}

TEST_F(UserRepositoryTest, RenamingAPropertyDefinitionRenamesUserValues) {
  auto repository = Open();
  repository->InsertCustomPropertyDefinition(M::V1::CustomPropertyDefinition("Office"));
  M::V2::User ben;
  ASSERT_TRUE(repository->FindUserByLoginName("ben", ben));
  ben.SetCustomProperty("Office", "Berlin");
  repository->UpdateUser(ben);
  // Takes the definition as it is now and as it shall be. The value "Berlin" moves from the key
  // "Office" to "Site", and the old key disappears.
  repository->UpdateCustomPropertyDefinition(M::V1::CustomPropertyDefinition("Office"),
                                             M::V1::CustomPropertyDefinition("Site"));
  // Needed because the local record still has the value under the old key.
  ASSERT_TRUE(repository->FindUserByLoginName("ben", ben));
  EXPECT_EQ(ben.GetCustomProperties().Get("Site"), QN::UniString("Berlin"));
  EXPECT_FALSE(ben.GetCustomProperties().ContainsKey("Office"));
}

TEST_F(UserRepositoryTest, InjectedFailuresBecomeTheirExceptions) {
  auto repository = Open();
  QN::PagedArray<M::V1::Role, 8> roles;
  // The exception object is passed only for its type, which decltype recovers for EXPECT_THROW.
  // Each injected failure is used up by the one call that follows, so the next kind starts clean.
  auto expectFailure = [&](ServerSim::FailureKind kind, auto exceptionType) {
    world_->Inject(ServerSim::Fault::On("srv1", "UserRepository.GetRoles").Fail(kind));
    EXPECT_THROW(repository->GetRoles(roles), decltype(exceptionType)) << ServerSim::GetFailureKindName(kind);
  };
  expectFailure(ServerSim::FailureKind::AlreadyExists, M::UserRepositoryObjectAlreadyExistsException());
  expectFailure(ServerSim::FailureKind::InUse, M::UserRepositoryObjectInUseException());
  expectFailure(ServerSim::FailureKind::NotFound, M::UserRepositoryObjectNotFoundException());
  expectFailure(ServerSim::FailureKind::Validator, M::UserRepositoryValidatorException());
  expectFailure(ServerSim::FailureKind::ConnectionLost, M::UserRepositoryConnectionException());
  // EXPECT_THROW would not tell these two types apart in its report, so the handlers do: a
  // connection failure is caught first and counted as an error, the general exception passes, and
  // an unrelated type escapes and fails the test.
  world_->Inject(ServerSim::Fault::On("srv1", "UserRepository.GetRoles").Fail(ServerSim::FailureKind::Generic));
  try {
    repository->GetRoles(roles);
    ADD_FAILURE() << "no exception";
  } catch (const M::UserRepositoryConnectionException&) {
    ADD_FAILURE() << "a generic failure is not a connection failure";
  } catch (const M::UserRepositoryException&) {
  }
  // The last fault is spent, and the same repository answers again with its one role.
  EXPECT_EQ(repository->GetRoles(roles), 1u);
}

TEST_F(UserRepositoryTest, AClosedRepositoryRefusesWork) {
  auto repository = Open();
  repository->Close();
  EXPECT_TRUE(repository->IsClosed());
  QN::PagedArray<M::V2::User, 8> users;
  // Work after closing is reported as a connection failure.
  EXPECT_THROW(repository->GetUsers(users), M::UserRepositoryConnectionException);
}

TEST(ManagementRecords, IdentityAndContentAreDifferentComparisons) {
  M::V1::Role a("R-1", "Readers");
  M::V1::Role b("R-1", "Writers");
  // The operator looks at the identifier, "R-1" on both sides, while Equals also sees the
  // differing names.
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a.Equals(b));
  QN::HashSet<M::V1::Permission> permissions;
  permissions.Add(M::V1::Permission("P-1", "Read"));
  // With the names made equal, the permissions are the one difference left, so the next check
  // shows that Equals includes them.
  b.SetName("Readers");
  b.SetPermissions(permissions);
  EXPECT_FALSE(a.Equals(b));
  a.SetPermissions(permissions);
  EXPECT_TRUE(a.Equals(b));

  M::V2::User user;
  user.SetDefaultRole(QN::MakeRef<M::V1::Role>(a));
  M::V2::User copy = user;
  // Changes the role through the copy. The original must keep "Readers", so copying a user has to
  // copy the role behind the pointer, not just the pointer.
  copy.GetDefaultRole()->SetName("Changed");
  EXPECT_EQ(user.GetDefaultRole()->GetName(), QN::UniString("Readers")) << "copies do not share the default role";
  EXPECT_FALSE(user.Equals(copy));
}

}  // namespace
