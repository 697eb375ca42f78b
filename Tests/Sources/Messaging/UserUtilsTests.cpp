#include <gtest/gtest.h>

#include <cstring>

#include <OVCB/PasswordCoding.hpp>
#include <OVCTest/LibraryResourcesTest.hpp>
#include <QN/Clock.hpp>
#include <ServerSim/Builder.hpp>

#include "ManagementCore/ServerConnectionManager.hpp"
#include "Messaging/ClientMail.hpp"
#include "Messaging/UserUtils.hpp"

namespace {

using Orvane::Server::ManagementTool::Core::ServerConnectionManager;
using ServerSim::Fault;

// One server with a first-generation module (project "Old") and a second-generation one ("New"); anna is
// the administrator the management tool runs as.
class UserUtilsTest : public OVCTest::LibraryResourcesTest {
 protected:
  UserUtilsTest()
      : world_(ServerSim::World::Builder()
                   .Server("srv1", 5678)
                   .Name("Main Office")
                   .Module(13, 5678)
                   .Module(14, 5688)
                   .User("anna", "pw")
                   .FullName("Anna", "Berg")
                   .Administrator()
                   .User("ben", "b")
                   .User("carl", "c")
                   .InModule(13)
                   .Project("Old")
                   .ProjectId("P-OLD")
                   .Member("anna")
                   .Member("ben")
                   .Member("carl")
                   .Session("ben", "PC-B")
                   .Session("carl", "PC-C")
                   .InModule(14)
                   .Project("New")
                   .ProjectId("P-NEW")
                   .Member("ben")
                   .Member("anna")
                   .Session("ben", "PC-B")
                   .Session("anna", "PC-A")
                   .Known("srv1", 1)
                   .Build()) {
    ServerConnectionManager& manager = ServerConnectionManager::GetInstance();
    manager.SetUserName("anna");
    manager.SetPassword("pw");
    manager.SetConnection("srv1", 5678, ServerConnectionManager::BothConnections);
  }

  // The logins with a live session on the project.
  std::vector<QN::UniString> OnlineAt(const QN::UniString& projectId) {
    std::vector<QN::UniString> logins;
    for (const auto& session : utils_.GetSessionList(projectId, 0)) logins.push_back(session.login);
    return logins;
  }

  static OVC::ProjectInterface Project(const QN::UniString& id, unsigned int moduleVersion) {
    OVC::ProjectInterface project(moduleVersion);
    project.SetId(id);
    return project;
  }

  static UserUtils::Logins LoginsOf(std::initializer_list<const char*> logins) {
    UserUtils::Logins set;
    for (const char* login : logins) set.Add(login);
    return set;
  }

  ServerSim::ScopedWorld world_;
  UserUtils& utils_ = UserUtils::Instance();
};

TEST_F(UserUtilsTest, ForcedLogoutOnTheFirstGenerationSparesTheSessionItStartedItself) {
  utils_.ForceUsersLogoutFromProjects(LoginsOf({"anna", "ben"}), {Project("P-OLD", 13)});
  EXPECT_EQ(OnlineAt("P-OLD"), std::vector<QN::UniString>{"carl"});
  const auto logouts = world_->FindCalls("srv1", "ForceLogout");
  ASSERT_EQ(logouts.size(), 1u) << "only ben is logged out, not the administrator's own session";
  EXPECT_EQ(world_->CountCalls("srv1", "CloseSession"), 1u) << "the session opened for the purpose is closed";
}

TEST_F(UserUtilsTest, ForcedLogoutOnTheSecondGenerationLogsOutEveryListedMember) {
  utils_.ForceUsersLogoutFromProjects(LoginsOf({"anna", "ben"}), {Project("P-NEW", 14)});
  EXPECT_TRUE(OnlineAt("P-NEW").empty()) << "the administrator's own session too";
}

TEST_F(UserUtilsTest, ForcedLogoutContactsNothingWithoutLoginsOrProjects) {
  const uint32_t before = world_->CountCalls("*", "*");
  utils_.ForceUsersLogoutFromProjects(LoginsOf({}), {Project("P-OLD", 13)});
  utils_.ForceUsersLogoutFromProjects(LoginsOf({"ben"}), {});
  utils_.ForceUsersLogout(LoginsOf({}));
  EXPECT_EQ(world_->CountCalls("*", "*"), before);
  utils_.ForceUsersLogoutFromProjects(LoginsOf({"ben"}), {Project("P-ELSEWHERE", 15)});
  EXPECT_EQ(world_->CountCalls("srv1", "StartSession"), 0u) << "a project on no module of the server is skipped";
}

TEST_F(UserUtilsTest, ANoticeOpensAndClosesASessionOnlyWhenTheSenderHasNone) {
  UserUtils::LoginList failures;
  ASSERT_TRUE(utils_.SendMail("P-OLD", {"ben"}, "Roles change tonight.", failures));
  EXPECT_TRUE(failures.IsEmpty());
  EXPECT_EQ(world_->CountCalls("srv1", "StartSession"), 1u);
  EXPECT_EQ(world_->CountCalls("srv1", "CloseSession"), 1u);
  EXPECT_TRUE(utils_.SendMail("P-NEW", {"ben"}, "Again.", failures));
  EXPECT_EQ(world_->CountCalls("srv1", "StartSession"), 1u) << "anna's session on P-NEW is used";
  EXPECT_EQ(world_->CountCalls("srv1", "CloseSession"), 1u) << "and left open";

  world_->Read([](const ServerSim::State& state) {
    const ServerSim::StoredMessage& stored = state.FindServer("srv1")->messages.at("P-OLD").at(0);
    EXPECT_EQ(stored.sender, "anna");
    Orvane::Protocol::Message message;
    QN::HashTable<QN::UniString, QN::UniString> header;
    for (const auto& [key, value] : stored.header) header.Put(key, value);
    message.SetMailHeader(header);
    OVC::ClientMail mail(message);  // form B
    EXPECT_EQ(mail.GetBodyText(), "Roles change tonight.");
    EXPECT_EQ(mail.GetSenderFullName(), "Anna Berg");
    EXPECT_EQ(mail.GetType(), OVC::ClientMail::Type::Normal);
  });
}

TEST_F(UserUtilsTest, AFailedNoticeIsReportedAndClosesTheSessionItOpened) {
  struct Row {
    const char* name;
    std::function<void(ServerSim::World&)> fail;
  };
  const Row rows[] = {
      {"the server refuses the send", [](ServerSim::World& w) { w.Inject(Fault::On("srv1", "SendMail").Refuse(19)); }},
      {"the connection breaks during the send",
       [](ServerSim::World& w) { w.Inject(Fault::On("srv1", "SendMail").Unreachable()); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.fail(*world_);
    const uint32_t closed = world_->CountCalls("srv1", "CloseSession");
    UserUtils::LoginList failures;
    EXPECT_FALSE(utils_.SendMail("P-OLD", {"ben"}, "Hello", failures));
    EXPECT_EQ(world_->CountCalls("srv1", "CloseSession"), closed + 1);
    EXPECT_EQ(OnlineAt("P-OLD"), (std::vector<QN::UniString>{"ben", "carl"})) << "anna's session is gone";
  }
  UserUtils::LoginList failures;
  EXPECT_FALSE(utils_.SendMail("P-OLD", {"ghost"}, "Hello", failures)) << "a recipient the server cannot reach";
  EXPECT_EQ(failures, UserUtils::LoginList({"ghost"}));
}

TEST_F(UserUtilsTest, AFriendlyPathShowsTheServersNameAndNoUserPart) {
  const QN::UniString coded = OVCB::CodePassword("pw");
  const struct {
    QN::UniString path;
    QN::UniString friendly;
  } rows[] = {
      {QN::UniString("orvane://anna:") + coded + "@srv1:5678/Tower", "orvane://Main Office:5678/Tower"},
      {"orvane://srv1:5678/Tower", "orvane://Main Office:5678/Tower"},
      {"orvane://unknown:5678/Tower", "orvane://unknown:5678/Tower"},
      {"lan://srv1/1234", "lan://srv1/1234"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path.ToUtf8());
    const QN::UniString friendly = utils_.GetFriendlyPath(row.path);
    EXPECT_EQ(friendly, row.friendly);
    EXPECT_FALSE(friendly.Contains(coded));
  }
}

TEST_F(UserUtilsTest, LastActivityTexts) {
  const struct {
    int secondsAgo;
    const char* text;
  } rows[] = {
      {0, "0 minute ago"},      {59, "0 minute ago"},   {119, "1 minute ago"},       {120, "2 minutes ago"},
      {3599, "59 minutes ago"}, {3600, "1 hour ago"},   {86399, "23 hours ago"},     {86400, "1 day ago"},
      {604799, "6 days ago"},   {604800, "1 week ago"}, {2 * 604800, "2 weeks ago"}, {-61, "-1 minute ago"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.secondsAgo);
    char buffer[UserUtils::kLastActivityBufferSize];
    // The text is measured from the clock's second at the call: a call that straddles a new second is made
    // again, so a busy machine cannot move a row across its boundary.
    int now = 0;
    do {
      now = static_cast<int>(TIGetTime());
      std::memset(buffer, 'x', sizeof buffer);
      utils_.GetLastActivityStr(now - row.secondsAgo, buffer);
    } while (static_cast<int>(TIGetTime()) != now);
    EXPECT_STREQ(buffer, row.text);
  }
}

TEST_F(UserUtilsTest, SessionsMembersAndVersions) {
  EXPECT_TRUE(utils_.IsUserOnlineAtProject(world_->Read([](const ServerSim::State& state) {
    return state.FindServer("srv1")->users.FindUserByLogin("carl")->id;
  }),
                                           "P-OLD"));
  EXPECT_FALSE(utils_.IsUserOnlineAtProject("no-such-user", "P-OLD"));
  EXPECT_EQ(utils_.GetServerVersion().major, 14u);

  Orvane::Protocol::ProjectInfo info;
  info.name = "untouched";
  EXPECT_EQ(utils_.GetOVCProject("P-NONE", &info), -7003);
  EXPECT_EQ(info.name, "untouched");
  EXPECT_EQ(utils_.GetOVCProject("P-NEW", &info), -7003) << "listed by the second module only";
  EXPECT_EQ(utils_.GetOVCProject("P-OLD", &info), 0);
  EXPECT_EQ(info.name, "Old");

  const UserUtils::MemberList members = utils_.GetAllMembers({"P-NEW", "P-NEW"}, 5688, 5689);
  EXPECT_EQ(members.GetSize(), 4u) << "a member of two listed projects twice";
  EXPECT_EQ(utils_.GetFullName("ghost", "P-NEW"), "ghost");

  world_->Inject(Fault::On("srv1", "GetServerVersion").Unreachable());
  EXPECT_TRUE(utils_.GetServerVersion().IsZero());
}

}  // namespace
