/*
 * Tests the record and the repository wrapper that hide two generations of the project interface
 * behind one type. A record gets its generation from its constructor, and its getters and setters
 * then work on the matching stored project or, without a generation, on nothing. The repository
 * wrapper turns stored projects into records stamped with its own module version, and passes a
 * change on only if the record's generation matches its own. Fake repositories stand behind the
 * wrapper, serving a fixed list of projects and noting the changes that reach them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ManagementCore/ProjectInterface.hpp"
#include "ManagementCore/ProjectRepositoryInterface.hpp"

namespace OVC {
namespace {

namespace V1 = Orvane::Server::Management::V1;
namespace V2 = Orvane::Server::Management::V2;

// The project version is set as well, because only records of the second generation give it back.
V2::Project MakeV2(const char* id, const char* name) {
  V2::Project project;
  project.SetId(id);
  project.SetName(name);
  project.SetProjectVersion("26.1");
  return project;
}

// From a number alone, 13 gives the first generation, 14 and 25 the second, and 0 and 12 none.
// When a stored project is passed, its type decides instead: a V2 project with module version 13
// is still second generation, and a V1 project with 25 is still first.
TEST(ProjectInterfaceTest, GenerationFollowsTheConstructor) {
  struct Case {
    ProjectInterface record;
    RepositoryVersion version;
    unsigned int moduleVersion;
    const char* versionString;
  } cases[] = {
      {ProjectInterface(), NoRepositoryVersion, 0, "0"},
      {ProjectInterface(12), NoRepositoryVersion, 12, "12"},
      {ProjectInterface(13), RepositoryVersion1, 13, "13"},
      {ProjectInterface(14), RepositoryVersion2, 14, "14"},
      {ProjectInterface(25), RepositoryVersion2, 25, "25"},
      {ProjectInterface(MakeV2("p1", "Tower"), 13), RepositoryVersion2, 13, "13"},
      {ProjectInterface(V1::Project(), 25), RepositoryVersion1, 25, "25"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.record.GetVersion(), c.version) << c.versionString;
    EXPECT_EQ(c.record.GetModuleVersion(), c.moduleVersion);
    EXPECT_EQ(c.record.GetVersionString(), QN::UniString(c.versionString));
  }
}

TEST(ProjectInterfaceTest, RecordWithoutGenerationAnswersDefaultsAndIgnoresSetters) {
  ProjectInterface record(12);
  record.SetName("Tower");
  record.SetStatus(ProjectInterface::Status0);
  unsigned int counter = 5;
  record.SetMaxBackupCounter(counter);
  EXPECT_TRUE(record.GetName().IsEmpty());
  EXPECT_EQ(record.GetStatus(), ProjectInterface::Status2);
  EXPECT_EQ(record.GetMaxBackupCounter(), 0u);
  // Without a generation there is no content to compare, so even a record compared with itself is
  // not equal.
  EXPECT_FALSE(record.IsContentEqual(record));
  EXPECT_FALSE(record.HasMember("anna"));
}

// Stored states count from 1 and the record's from 0, so stored 2 reads as Status1. Stored values
// outside 1 to 3, such as 0 and 4, read as Status2, the same as stored 3.
TEST(ProjectInterfaceTest, StatusMapsBetweenRecordAndStoredState) {
  struct Case {
    int32_t stored;
    ProjectInterface::Status read;
  } reads[] = {{1, ProjectInterface::Status0},
               {2, ProjectInterface::Status1},
               {3, ProjectInterface::Status2},
               {0, ProjectInterface::Status2},
               {4, ProjectInterface::Status2}};
  for (const auto& c : reads) {
    V1::Project stored;
    stored.SetStatus(c.stored);
    EXPECT_EQ(ProjectInterface(stored, 13).GetStatus(), c.read) << c.stored;
  }
  ProjectInterface record(14);
  for (int32_t status : {0, 1, 2}) {
    record.SetStatus(static_cast<ProjectInterface::Status>(status));
    EXPECT_EQ(record.GetStatus(), status);
    // Writing adds the one back: status 0 is stored as 1.
    EXPECT_EQ(record.GetV2Project().GetStatus(), status + 1);
  }
  // The loop above ended with status 2, stored as 3. Adding one to this unknown status would store
  // 4, so a 3 shows that the call changed nothing.
  record.SetStatus(static_cast<ProjectInterface::Status>(3));
  EXPECT_EQ(record.GetV2Project().GetStatus(), 3) << "an unknown status leaves the stored state";
}

TEST(ProjectInterfaceTest, ProjectVersionOnlyInTheSecondGeneration) {
  ProjectInterface first(13);
  // The first generation has no place for a project version, so the setter is ignored without an
  // error.
  first.SetProjectVersion("1.0");
  EXPECT_TRUE(first.GetProjectVersion().IsEmpty());
  ProjectInterface second(MakeV2("p1", "Tower"), 14);
  EXPECT_EQ(second.GetProjectVersion(), QN::UniString("26.1"));
}

TEST(ProjectInterfaceTest, EqualityComparesOnlyGenerationModuleAndIdentifiers) {
  ProjectInterface a(MakeV2("p1", "Tower"), 14);
  ProjectInterface b(MakeV2("p1", "Bridge"), 14);
  EXPECT_TRUE(a == b);
  // The names differ, which only the content comparison notices. Code that looks for changed
  // projects can't rely on operator==.
  EXPECT_FALSE(a.IsContentEqual(b));
  EXPECT_TRUE(a != ProjectInterface(MakeV2("p1", "Tower"), 15));
  EXPECT_TRUE(a != ProjectInterface(MakeV2("p2", "Tower"), 14));
}

// A repository of either generation that records what reaches it.
template <typename Base, typename Record>
class FakeRepository : public Base {
 public:
  // Appends to the list and returns how many projects it added, not the size of the list.
  uint32_t GetProjects(QN::PagedArray<Record, 8>& list) override {
    for (const Record& r : projects) list.Push(r);
    return static_cast<uint32_t>(projects.size());
  }
  bool GetProject(const QN::UniString& id, Record& found) override {
    // The comma operator assigns the match first and then returns true. Without a match the
    // caller's record is left as it was.
    for (const Record& r : projects)
      if (r.GetId() == id) return found = r, true;
    return false;
  }
  bool FindProjectByName(const QN::UniString& name, Record& found) override {
    for (const Record& r : projects)
      if (r.GetName() == name) return found = r, true;
    return false;
  }
  // The three changes are only noted as a verb and an id, in the order of the calls; the list of
  // projects stays the same.
  void InsertProject(const Record& project) override { calls.push_back("insert " + project.GetId().ToUtf8()); }
  void UpdateProject(const Record& project) override { calls.push_back("update " + project.GetId().ToUtf8()); }
  void DeleteProject(const Record& project) override { calls.push_back("delete " + project.GetId().ToUtf8()); }
  // Categories play no part in these tests: none are found, and changes to them leave no entry in
  // calls.
  uint32_t GetCustomProjectCategories(QN::PagedArray<V1::CustomProjectCategory, 8>&) override { return 0; }
  bool FindCustomProjectCategory(const QN::UniString&, V1::CustomProjectCategory&) override { return false; }
  void InsertCustomProjectCategory(const V1::CustomProjectCategory&) override {}
  void UpdateCustomProjectCategory(const V1::CustomProjectCategory&, const V1::CustomProjectCategory&) override {}
  void DeleteCustomProjectCategory(const V1::CustomProjectCategory&) override {}
  bool IsClosed() const override { return closed; }
  void Close() override { closed = true; }

  std::vector<Record> projects;
  std::vector<std::string> calls;
  bool closed = false;
};
using FakeV1 = FakeRepository<V1::ProjectRepository, V1::Project>;
using FakeV2 = FakeRepository<V2::ProjectRepository, V2::Project>;

TEST(ProjectRepositoryInterfaceTest, ResultsAreWrappedWithTheRepositoryModuleVersion) {
  // The wrapper takes over the fake, so the test doesn't delete it and may use this pointer only
  // while the repository lives.
  auto* fake = new FakeV2;
  fake->projects = {MakeV2("p1", "Tower"), MakeV2("p2", "Bridge")};
  ProjectRepositoryInterface repository(ProjectRepositoryInterface::V2Repository(fake), 15);

  ProjectRepositoryInterface::ProjectList list;
  // With one record already in the list, the returned count of 2 and the final size of 3 can be
  // told apart.
  list.Push(ProjectInterface(13));
  EXPECT_EQ(repository.GetProjects(list), 2u);
  ASSERT_EQ(list.GetSize(), 3u) << "the list is appended to, not cleared";
  EXPECT_EQ(list[2].GetName(), QN::UniString("Bridge"));
  EXPECT_EQ(list[2].GetModuleVersion(), 15u);

  // This record starts without a generation; the search by name replaces it with a wrapped
  // second-generation project.
  ProjectInterface found(0);
  EXPECT_TRUE(repository.FindProject("Tower", found));
  EXPECT_EQ(found.GetId(), QN::UniString("p1"));
  // The record starts with the id "old" and module version 14, so the empty id and the 15 below
  // show that it was overwritten although the call returned false. Callers must not expect their
  // old record to survive a failed lookup.
  ProjectInterface missing(MakeV2("old", "Old"), 14);
  EXPECT_FALSE(repository.GetProject("nope", missing));
  EXPECT_EQ(missing.GetVersion(), RepositoryVersion2);
  EXPECT_EQ(missing.GetModuleVersion(), 15u);
  EXPECT_TRUE(missing.GetId().IsEmpty()) << "an unknown id still replaces the record";
}

TEST(ProjectRepositoryInterfaceTest, ChangesOfTheOtherGenerationAreRefusedAndNothingIsSent) {
  auto* fake = new FakeV1;
  ProjectRepositoryInterface repository(ProjectRepositoryInterface::V1Repository(fake), 13);
  // A second-generation record holds a V2 project, which a V1 repository can't take. The return
  // value is the only sign of the refusal: no exception is expected, and the fake must not see a
  // call.
  ProjectInterface second(MakeV2("p1", "Tower"), 14);
  EXPECT_FALSE(repository.InsertProject(second));
  EXPECT_FALSE(repository.UpdateProject(second));
  EXPECT_FALSE(repository.DeleteProject(second));
  EXPECT_TRUE(fake->calls.empty());

  // The same calls with a record of the matching generation do reach the fake, so the empty list
  // above is due to the refusal.
  ProjectInterface first(13);
  first.SetId("p9");
  EXPECT_TRUE(repository.InsertProject(first));
  EXPECT_TRUE(repository.DeleteProject(first));
  EXPECT_EQ(fake->calls, (std::vector<std::string>{"insert p9", "delete p9"}));
  // Closing goes through to the fake, whose flag then answers IsClosed.
  repository.Close();
  EXPECT_TRUE(repository.IsClosed());
}

}  // namespace
}  // namespace OVC
