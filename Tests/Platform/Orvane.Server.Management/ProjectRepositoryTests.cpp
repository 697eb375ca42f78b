/*
 * Connects project repositories of both generations to a simulated server and checks what they
 * return, store and refuse. Most tests get a factory by name, open a repository with the login
 * properties for a port, and then work through that repository. State can also be read, and faults
 * injected, through the simulated world behind it. Ports 5679 and 5689 lead to different modules
 * with projects of their own. The last test needs no server and compares records in memory.
 */
#include <Orvane/Server/Management/Exceptions.hpp>
#include <Orvane/Server/Management/V1/GroupIdentifiers.hpp>
#include <Orvane/Server/Management/V1/ProjectRepositoryFactory.hpp>
#include <Orvane/Server/Management/V2/ProjectRepositoryFactory.hpp>
#include <QN/Clock.hpp>
#include <ServerSim/World.hpp>

#include "Fixture.hpp"

namespace {

namespace M = Orvane::Server::Management;

class ProjectRepositoryTest : public ManagementFixture {};

TEST_F(ProjectRepositoryTest, EachGenerationConnectsOnlyToItsModules) {
  auto v1 = M::V1::ProjectRepositoryFactory::GetFactory("WBEM");
  auto v2 = M::V2::ProjectRepositoryFactory::GetFactory("WBEM");
  EXPECT_FALSE(v1->CreateRepository(ProjectProperties(5679), true).IsNull());
  EXPECT_FALSE(v2->CreateRepository(ProjectProperties(5689), true).IsNull());
  // With the ports swapped, both generations refuse with an exception; a null result here would
  // fail the test.
  EXPECT_THROW(v1->CreateRepository(ProjectProperties(5689), true), M::ProjectRepositoryException);
  EXPECT_THROW(v2->CreateRepository(ProjectProperties(5679), true), M::ProjectRepositoryException);
}

TEST_F(ProjectRepositoryTest, ProjectsBelongToTheirModule) {
  auto v1 = M::V1::ProjectRepositoryFactory::GetFactory("WBEM")->CreateRepository(ProjectProperties(5679), true);
  auto v2 = M::V2::ProjectRepositoryFactory::GetFactory("WBEM")->CreateRepository(ProjectProperties(5689), true);
  QN::PagedArray<M::V1::Project, 8> old;
  // A blank project goes in first so that appending can be told from replacing: the call returns
  // 1, the number it added, while the list grows to 2 and the server's project lands at index 1.
  old.Push(M::V1::Project());
  EXPECT_EQ(v1->GetProjects(old), 1u);
  ASSERT_EQ(old.GetSize(), 2u) << "the list is appended to";
  EXPECT_EQ(old[1].GetName(), QN::UniString("Old Tower"));

  M::V2::Project tower;
  // The lower-case spelling finds the project that other tests look up as "Tower", so the lookup
  // ignores case.
  ASSERT_TRUE(v2->FindProjectByName("tower", tower));
  EXPECT_EQ(tower.GetProjectVersion(), QN::UniString("27.1"));
  EXPECT_EQ(tower.GetMembers().GetSize(), 1u);
  // This name exists in the module behind 5679. From 5689 it is simply not found, which gives
  // false and no exception.
  EXPECT_FALSE(v2->FindProjectByName("Old Tower", tower));
}

// The server stamps a project it inserts with its maker (the login of the insert) and its time of creation,
// which the lists show as its modification time until it is written. What a record brings for these is ignored,
// on the insert and on every update.
TEST_F(ProjectRepositoryTest, ANewProjectCarriesItsMakerAndTimeOfCreation) {
  auto v2 = M::V2::ProjectRepositoryFactory::GetFactory("WBEM")->CreateRepository(ProjectProperties(5689), true);
  M::V2::Project annex;
  annex.SetId("P-ANNEX");
  annex.SetName("Annex");
  // Both values are decoys: "ben" is not the login that inserts, and 7 lies far outside the window
  // measured below, so either would show if the server kept it.
  annex.SetCreator("ben");
  annex.SetCreationTime(7);
  // Wall time comes in milliseconds and is cut to whole seconds to match the stamp. The two
  // readings bracket the insert, and the bounds below include equality because all three can fall
  // in the same second.
  const int64_t before = QN::Clock::WallMillis() / 1000;
  v2->InsertProject(annex);
  const int64_t after = QN::Clock::WallMillis() / 1000;
  // Looks at the simulated server's own record without going through the repository. Keep this
  // variable alive while the pointer below is in use, as the pointer is reached through it.
  std::optional<ServerSim::Server> server = ServerSim::World::Current()->GetServer("srv1");
  const ServerSim::Project* inserted = server->FindModule(14)->FindProject("P-ANNEX");
  ASSERT_NE(inserted, nullptr);
  EXPECT_GE(inserted->modificationTime, before);
  EXPECT_LE(inserted->modificationTime, after);

  M::V2::Project read;
  ASSERT_TRUE(v2->GetProject("P-ANNEX", read));
  EXPECT_EQ(read.GetCreator(), QN::UniString("anna"));
  EXPECT_EQ(read.GetCreationTime(), inserted->modificationTime);
  // Saved now, because the record is about to be given a false time and later refilled from the
  // server.
  const int64_t created = read.GetCreationTime();
  read.SetCreator("ben");
  read.SetCreationTime(created + 100);
  // A change the server must accept. Without it, an update that did nothing at all would also
  // leave maker and time as they were.
  read.SetDescription("moved");
  v2->UpdateProject(read);
  ASSERT_TRUE(v2->FindProjectByName("Annex", read));
  EXPECT_EQ(read.GetDescription(), QN::UniString("moved"));
  EXPECT_EQ(read.GetCreator(), QN::UniString("anna"));
  EXPECT_EQ(read.GetCreationTime(), created);
}

TEST_F(ProjectRepositoryTest, InsertUpdateDeleteKeepNamesUnique) {
  auto v2 = M::V2::ProjectRepositoryFactory::GetFactory("WBEM")->CreateRepository(ProjectProperties(5689), true);
  M::V2::Project annex;
  annex.SetId("P-ANNEX");
  annex.SetName("Annex");
  annex.SetStatus(2);
  v2->InsertProject(annex);
  // Sending the same record twice is refused; an insert does not turn into an update.
  EXPECT_THROW(v2->InsertProject(annex), M::ProjectRepositoryObjectAlreadyExistsException);
  M::V2::Project nameless;
  nameless.SetId("P-X");
  EXPECT_THROW(v2->InsertProject(nameless), M::ProjectRepositoryValidatorException);
  // Differs from the existing "Tower" in case alone, and still counts as taken when another
  // project is renamed to it.
  annex.SetName("TOWER");
  EXPECT_THROW(v2->UpdateProject(annex), M::ProjectRepositoryObjectAlreadyExistsException);
  // The refused name is still in the local record, so it has to be replaced before the next update
  // can succeed.
  annex.SetName("Annex B");
  v2->UpdateProject(annex);
  M::V2::Project read;
  ASSERT_TRUE(v2->GetProject("P-ANNEX", read));
  EXPECT_EQ(read.GetName(), QN::UniString("Annex B"));
  // The status set before the insert is still there after the rename.
  EXPECT_EQ(read.GetStatus(), 2);
  v2->DeleteProject(annex);
  EXPECT_FALSE(v2->GetProject("P-ANNEX", read));
  // A second delete throws, whereas reading the missing project just above merely returns false.
  EXPECT_THROW(v2->DeleteProject(annex), M::ProjectRepositoryObjectNotFoundException);
}

TEST_F(ProjectRepositoryTest, CategoriesRenameAndDeleteFollowThroughToProjects) {
  auto v2 = M::V2::ProjectRepositoryFactory::GetFactory("WBEM")->CreateRepository(ProjectProperties(5689), true);
  M::V2::Project tower;
  ASSERT_TRUE(v2->FindProjectByName("Tower", tower));
  tower.SetProjectCategory("Housing");
  v2->UpdateProject(tower);
  // "Housing" is a category on the server by now, and its name is compared without regard to case,
  // so "housing" clashes with it.
  EXPECT_THROW(v2->InsertCustomProjectCategory(M::V1::CustomProjectCategory("housing")),
               M::ProjectRepositoryObjectAlreadyExistsException);
  v2->UpdateCustomProjectCategory(M::V1::CustomProjectCategory("Housing"), M::V1::CustomProjectCategory("Homes"));
  // Read again because the local record still holds the old category; the rename happened on the
  // server.
  ASSERT_TRUE(v2->FindProjectByName("Tower", tower));
  EXPECT_EQ(tower.GetProjectCategory(), QN::UniString("Homes"));
  // Deleting a category that a project uses is allowed: the project stays and its category becomes
  // empty.
  v2->DeleteCustomProjectCategory(M::V1::CustomProjectCategory("Homes"));
  ASSERT_TRUE(v2->FindProjectByName("Tower", tower));
  EXPECT_TRUE(tower.GetProjectCategory().IsEmpty());
  QN::PagedArray<M::V1::CustomProjectCategory, 8> categories;
  EXPECT_EQ(v2->GetCustomProjectCategories(categories), 0u);
  EXPECT_THROW(v2->DeleteCustomProjectCategory(M::V1::CustomProjectCategory("Homes")),
               M::ProjectRepositoryObjectNotFoundException);
}

TEST_F(ProjectRepositoryTest, InjectedFailuresBecomeTheirExceptions) {
  auto v2 = M::V2::ProjectRepositoryFactory::GetFactory("WBEM")->CreateRepository(ProjectProperties(5689), true);
  QN::PagedArray<M::V2::Project, 8> list;
  // Hits the second call alone: the first list succeeds, the second throws and the third succeeds
  // on the same repository, so a lost connection does not leave it unusable.
  world_->Inject(ServerSim::Fault::On("srv1", "ProjectRepository.GetProjects")
                     .OnCall(2)
                     .Fail(ServerSim::FailureKind::ConnectionLost));
  EXPECT_NO_THROW(v2->GetProjects(list));
  EXPECT_THROW(v2->GetProjects(list), M::ProjectRepositoryException);
  EXPECT_NO_THROW(v2->GetProjects(list));
  // This fault concerns connecting, so it takes a new repository to meet it; the one opened above
  // is already connected.
  world_->Inject(ServerSim::Fault::On("srv1", "ProjectRepository.Connect").Unreachable());
  EXPECT_THROW(M::V2::ProjectRepositoryFactory::GetFactory("WBEM")->CreateRepository(ProjectProperties(5689), true),
               M::ProjectRepositoryException);
}

TEST(ProjectRecord, MembersAndContentComparison) {
  M::V1::Project a;
  a.SetId("P-1");
  QN::HashSet<M::V1::ProjectMember> members;
  members.Add(M::V1::ProjectMember("U-1", "R-1"));
  a.SetMembers(members);
  EXPECT_TRUE(a.HasMember("U-1"));
  EXPECT_FALSE(a.IsMember("U-2"));
  M::V1::ProjectMember found;
  ASSERT_TRUE(a.GetMember("U-1", found));
  EXPECT_EQ(found.GetRoleId(), QN::UniString("R-1"));
  // Extends the local set after the record took it. The record must hold a set of its own, or the
  // final comparison would find both records equal.
  members.Add(M::V1::ProjectMember(M::V1::GroupIdentifiers::EveryOne));
  M::V1::Project b = a;
  b.SetId("P-2");
  EXPECT_TRUE(a.IsContentEqual(b)) << "the identifier is not content";
  b.SetMembers(members);
  EXPECT_TRUE(b.IsMember("U-2")) << "everyone is a member";
  EXPECT_FALSE(a.IsContentEqual(b));
}

}  // namespace
