/*
 * Checks that a project record knows its repository generation, whether that was given directly or
 * follows from the wrapped V1 or V2 project, and that module numbers map to the same version
 * texts.
 */
#include <gtest/gtest.h>

#include "ManagementCore/ProjectInterface.hpp"

namespace OVC {
namespace {

namespace V1 = Orvane::Server::Management::V1;
namespace V2 = Orvane::Server::Management::V2;

TEST(EarlierProjectInterfaceTest, TheGenerationNamesTheRecord) {
  V2::Project tower;
  tower.SetName("Tower");
  const struct {
    const char* row;
    ProjectInterface record;
    RepositoryVersion generation;
    const char* text;
  } rows[] = {
      {"either", ProjectInterface(), NoRepositoryVersion, "???"},
      {"first", ProjectInterface(RepositoryVersion1), RepositoryVersion1, "v13"},
      {"second", ProjectInterface(RepositoryVersion2), RepositoryVersion2, "v14"},
      {"unknown", ProjectInterface(static_cast<RepositoryVersion>(3)), static_cast<RepositoryVersion>(3), "???"},
      {"first-generation project", ProjectInterface(V1::Project()), RepositoryVersion1, "v13"},
      {"second-generation project", ProjectInterface(tower), RepositoryVersion2, "v14"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.row);
    EXPECT_EQ(row.record.GetVersion(), row.generation);
    EXPECT_EQ(row.record.GetVersionString(), QN::UniString(row.text));
  }
  EXPECT_EQ(ProjectInterface(tower).GetName(), QN::UniString("Tower")) << "read from the record it was made from";
}

TEST(EarlierProjectInterfaceTest, ModulesAreKeyedByTheSameTexts) {
  EXPECT_EQ(ModuleVersionText(13), ProjectInterface(RepositoryVersion1).GetVersionString());
  EXPECT_EQ(ModuleVersionText(14), ProjectInterface(RepositoryVersion2).GetVersionString());
  EXPECT_TRUE(ModuleVersionText(15).IsEmpty()) << "the earlier build leaves other modules out";
  EXPECT_TRUE(ModuleVersionText(12).IsEmpty());
}

}  // namespace
}  // namespace OVC
