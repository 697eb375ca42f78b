/*
 * Checks which setters of the client project data notify an observer, and how the data is filled
 * from a connection manager, copied, and turned into a project location. FieldRecorder collects
 * the notified fields in order, and the tests compare that list as a whole, so a missing, extra or
 * repeated notification fails. The setter table runs on a single object from top to bottom, which
 * makes the order of its rows part of the test.
 */
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include <IO/Location.hpp>
#include <Orvane/Server/Management/V1/GroupIdentifiers.hpp>

#include "ConnectionTestSupport.hpp"
#include "ProjectAccess/ClientProjectData.hpp"
#include "ProjectAccess/ProjectConnectionInfo.hpp"

namespace {

using Field = OVC::ClientProjectDataObserver::ChangedField;
using OVC::ClientProjectData;

class FieldRecorder : public OVC::ClientProjectDataObserver {
 public:
  // Detaches while the recorder is still whole, so that an observed object that lives longer keeps
  // no pointer to it.
  ~FieldRecorder() override { DetachFromAllSources(); }
  void FieldChanged(VM, ChangedField::Value field) override { fields.push_back(field); }
  std::vector<Field::Value> fields;
};

class ClientProjectDataTest : public ConnectionTest::ConnectionFixture {};

TEST_F(ClientProjectDataTest, SettersTellOnlyARealChange) {
  // One step: the call to make and the exact notifications it must cause, where an empty list
  // means silence.
  struct Row {
    const char* name;
    std::function<void(ClientProjectData&)> set;
    std::vector<Field::Value> told;
  };
  const IO::Location templateFile = CacheTest::LocationOf(temp_.Path() / "Template.pln");
  // Rows build on the state left by earlier ones. "same server" is silent because the row before
  // already stored "srv", and "SRV" then counts as a change because the comparison respects case.
  // Moving or removing a row can change what the following ones should expect.
  const std::vector<Row> rows = {
      {"server", [](ClientProjectData& d) { d.SetServerName("srv"); }, {Field::ServerName}},
      {"same server", [](ClientProjectData& d) { d.SetServerName("srv"); }, {}},
      {"server in other case", [](ClientProjectData& d) { d.SetServerName("SRV"); }, {Field::ServerName}},
      {"port", [](ClientProjectData& d) { d.SetServerPort(5678); }, {Field::ServerPort}},
      {"same port", [](ClientProjectData& d) { d.SetServerPort(5678); }, {}},
      {"user", [](ClientProjectData& d) { d.SetUserName("anna"); }, {Field::UserName}},
      {"password", [](ClientProjectData& d) { d.SetPassword("pw"); }, {Field::Password}},
      {"same password", [](ClientProjectData& d) { d.SetPassword("pw"); }, {}},
      {"project name", [](ClientProjectData& d) { d.SetProjectName("Tower"); }, {Field::ProjectName}},
      {"project name in other case", [](ClientProjectData& d) { d.SetProjectName("tower"); }, {Field::ProjectName}},
      {"description", [](ClientProjectData& d) { d.SetProjectDescription("Offices"); }, {Field::ProjectDescription}},
      {"same description", [](ClientProjectData& d) { d.SetProjectDescription("Offices"); }, {}},
      {"status", [](ClientProjectData& d) { d.SetCategory(2); }, {Field::CategoryStatus}},
      {"same status", [](ClientProjectData& d) { d.SetCategory(2); }, {}},
      {"template", [&](ClientProjectData& d) { d.SetTemplateLocation(templateFile); }, {Field::TemplateLocation}},
      {"same template", [&](ClientProjectData& d) { d.SetTemplateLocation(templateFile); }, {}},
      {"latest settings (not a field that tells)",
       [](ClientProjectData& d) { d.SetUsingLatestProjectSettings(true); },
       {}},
      {"new project on status 2", [](ClientProjectData& d) { d.InitNewProject(); }, {Field::CategoryStatus}},
      {"new project on status 1", [](ClientProjectData& d) { d.InitNewProject(); }, {}},
  };
  ClientProjectData data;
  FieldRecorder recorder;
  data.Attach(recorder);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Without this, notifications of earlier rows would pile up and the comparison below would
    // fail from the second row on.
    recorder.fields.clear();
    row.set(data);
    EXPECT_EQ(recorder.fields, row.told);
  }
  // InitNewProject has also reset the fields it did not report: the server was "SRV" and the port
  // 5678 before it ran, yet its row expects CategoryStatus alone, for the step from 2 to 1. An
  // observer cannot rely on notifications to learn of the other resets.
  EXPECT_TRUE(data.GetServerName().IsEmpty());
  EXPECT_EQ(data.GetServerPort(), 0);
  EXPECT_EQ(data.GetCategory(), 1);
  EXPECT_TRUE(data.GetTemplateLocation().IsEmpty());
  EXPECT_FALSE(data.IsUsingLatestProjectSettings());
  ASSERT_EQ(data.GetProject().GetMembers().GetSize(), 1u);
  EXPECT_TRUE(data.GetProject().IsMember(Orvane::Server::Management::V1::GroupIdentifiers::EveryOne));
}

TEST_F(ClientProjectDataTest, TakesTheManagersLoginAndGivesTheProjectLocation) {
  auto manager = Manager("Tower", "anna", "pw");
  // The login comes over from the manager but not the project: the name stays empty although the
  // manager was made for Tower.
  ClientProjectData data(manager.get());
  EXPECT_EQ(data.GetServerName(), QN::UniString("srv"));
  EXPECT_EQ(data.GetServerPort(), 5678);
  EXPECT_EQ(data.GetUserName(), QN::UniString("anna"));
  EXPECT_EQ(data.GetPassword(), QN::UniString("pw"));
  EXPECT_TRUE(data.GetProjectName().IsEmpty());

  ClientProjectData copy(data);
  FieldRecorder recorder;
  // The recorder listens to the copy alone, and the change to "Annex" must leave the source's
  // empty name as it was.
  copy.Attach(recorder);
  copy.SetProjectName("Annex");
  EXPECT_EQ(recorder.fields, std::vector<Field::Value>{Field::ProjectName});
  EXPECT_TRUE(data.GetProjectName().IsEmpty()) << "the copy owns a record of its own";
  IO::Location location;
  copy.ToOrvaneLocation(location);
  // Parses the location back into its fields, so the check covers the round trip and not one
  // particular spelling of the location.
  const OVC::Inner::ProjectConnectionInfo connection(location);
  EXPECT_EQ(connection.serverName, QN::UniString("srv"));
  EXPECT_EQ(connection.port, 5678);
  EXPECT_EQ(connection.projectName, QN::UniString("Annex"));
  EXPECT_EQ(connection.userName, QN::UniString("anna"));
  EXPECT_EQ(connection.password, QN::UniString("pw"));

  // The 3 is the category and the last argument the latest-settings flag, as the checks below
  // show.
  ClientProjectData values("Tower", "Offices", "srv", 5678, "anna", "pw", 3, IO::Location(), true);
  EXPECT_EQ(values.GetCategory(), 3);
  EXPECT_EQ(values.GetProjectDescription(), QN::UniString("Offices"));
  EXPECT_TRUE(values.IsUsingLatestProjectSettings());
  // A null manager is accepted and leaves the starting category 1, the same value InitNewProject
  // sets.
  ClientProjectData none(nullptr);
  EXPECT_EQ(none.GetCategory(), 1);
}

}  // namespace
