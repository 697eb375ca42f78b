/*
 * Checks the protocol client call by call against a simulated server: connecting, logging in,
 * projects, sessions, mail, server configuration and the network utility. Constructing an
 * OrvaneClient already connects and, given a login, authenticates, so many tests use a temporary
 * client and look only at whether it throws. A failed connection and a refusal by the server are
 * different exceptions; RefusalOf turns the second into its code for comparison. Where an answer
 * alone would not prove the effect, the tests read the server's state directly or provoke a
 * failure with an injected fault.
 */
#include <gtest/gtest.h>

#include <Communication/CommunicationException.hpp>
#include <Communication/OVUtility.hpp>
#include <Communication/ResponseContentException.hpp>
#include <Orvane/Client/OrvaneClient.hpp>
#include <ServerSim/Builder.hpp>

namespace {

using Communication::ResponseCode;
using Communication::ResponseContentException;
using Orvane::Client::OrvaneClient;

// Gives the code of a refusal, or 0 if the call went through, so a call that wrongly succeeds
// shows up as 0 against the expected code. Other exceptions, such as a failed connection, pass
// through and fail the test.
int32_t RefusalOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const ResponseContentException& e) {
    return e.GetResponseCode();
  }
  return 0;
}

class ProtocolClientTest : public ::testing::Test {
 protected:
  // In the builder, a setting applies to the server, user or project named last: anna is the
  // administrator, carl is disabled and Annex is locked. Only ben is a member of a project.
  ProtocolClientTest()
      : world_(ServerSim::World::Builder()
                   .Server("srv1", 5678)
                   .Name("Main Office")
                   .InternalHost("10.0.0.5")
                   .Module(14)
                   .User("anna", "pw")
                   .FullName("Anna", "Berg")
                   .Administrator()
                   .User("ben", "secret")
                   .User("carl", "c")
                   .Disabled()
                   .Project("Tower")
                   .ProjectId("P-TOWER")
                   .Member("ben")
                   .Project("Annex")
                   .ProjectId("P-ANNEX")
                   .Locked()
                   .Build()) {}

  ServerSim::ScopedWorld world_;
};

TEST_F(ProtocolClientTest, ConnectingToNothingThrowsTheCommunicationFailure) {
  // The host exists but nothing listens on port 1; the next line has a host that does not exist.
  // Both end in the same exception.
  EXPECT_THROW(OrvaneClient("srv1", 1, "", "", true), Communication::CommunicationException);
  EXPECT_THROW(OrvaneClient("elsewhere", 5678, "", "", true), Communication::CommunicationException);
  EXPECT_NO_THROW(OrvaneClient("10.0.0.5", 5678, "", "", true)) << "an alias of the server";
}

TEST_F(ProtocolClientTest, ConnectionFailureOnCallTwoFailsExactlyTheSecondClient) {
  // The fault hits the second connection alone, so the clients before and after it show that
  // neither an early nor a lasting failure is produced.
  world_->Inject(ServerSim::Fault::On("srv1", "Connect").OnCall(2).Unreachable());
  EXPECT_NO_THROW(OrvaneClient("srv1", 5678, "", "", true));
  EXPECT_THROW(OrvaneClient("srv1", 5678, "", "", true), Communication::CommunicationException);
  EXPECT_NO_THROW(OrvaneClient("srv1", 5678, "", "", true));
}

TEST_F(ProtocolClientTest, LoginRefusalsCarryTheirResponseCodes) {
  EXPECT_EQ(RefusalOf([] { OrvaneClient("srv1", 5678, "anna", "wrong", true); }), ResponseCode::LoginRefused);
  EXPECT_EQ(RefusalOf([] { OrvaneClient("srv1", 5678, "anna", "", true); }), ResponseCode::LoginRefused);
  // An unknown user gets the same code as a wrong password, so the answer does not tell whether
  // the login exists. carl, with his right password, gets a code of his own.
  EXPECT_EQ(RefusalOf([] { OrvaneClient("srv1", 5678, "nobody", "pw", true); }), ResponseCode::LoginRefused);
  EXPECT_EQ(RefusalOf([] { OrvaneClient("srv1", 5678, "carl", "c", true); }), ResponseCode::UserDisabled);
  // Used up by one login: the first attempt below is refused with 24, and the same login then
  // succeeds.
  world_->Inject(ServerSim::Fault::On("srv1", "Authenticate").Refuse(24));
  EXPECT_EQ(RefusalOf([] { OrvaneClient("srv1", 5678, "anna", "pw", true); }), 24);
  EXPECT_TRUE(OrvaneClient("srv1", 5678, "anna", "pw", true).IsLoggedIn());
}

TEST_F(ProtocolClientTest, ProjectListsFollowMembership) {
  QN::PagedArray<Orvane::Protocol::ProjectInfo, 8> anonymous;
  OrvaneClient("srv1", 5678, "", "", true).GetProjects(anonymous, false);
  ASSERT_EQ(anonymous.GetSize(), 2u);
  // Without a login both projects are listed, but neither is marked as the caller's own.
  EXPECT_FALSE(anonymous[0].member);
  QN::PagedArray<Orvane::Protocol::ProjectInfo, 8> bens;
  OrvaneClient ben("srv1", 5678, "ben", "secret", true);
  ben.GetProjects(bens, true);
  ASSERT_EQ(bens.GetSize(), 1u);
  EXPECT_EQ(bens[0].id, QN::UniString("P-TOWER"));
  EXPECT_EQ(bens[0].moduleVersion, 14u);
  EXPECT_TRUE(ben.IsProjectMember("P-TOWER"));
  EXPECT_FALSE(ben.IsProjectMember("P-ANNEX"));
  // anna is a member of no project here; being an administrator is enough for a yes, even for the
  // locked Annex.
  EXPECT_TRUE(OrvaneClient("srv1", 5678, "anna", "pw", true).IsProjectMember("P-ANNEX")) << "administrators may";
  EXPECT_TRUE(ben.ProjectExistsByName("Annex"));
  EXPECT_TRUE(ben.ProjectExistsByName("annex")) << "names compare without regard to case";
}

TEST_F(ProtocolClientTest, TwoClientsSeeEachOthersSessions) {
  OrvaneClient anna("srv1", 5678, "anna", "pw", true);
  OrvaneClient ben("srv1", 5678, "ben", "secret", true);
  Orvane::Protocol::SessionInfo annas;
  Orvane::Protocol::SessionInfo bens;
  anna.StartSession("P-TOWER", 0, annas);
  ben.StartSession("P-TOWER", 1, bens);
  const char computer[] = "ANNA-PC";
  // The length is 7, the letters of ANNA-PC without the closing zero, and ben reads back exactly
  // these bytes.
  anna.SetSessionAttribute(annas.id, "ComputerName", computer, 7);

  QN::PagedArray<Orvane::Protocol::SessionInfo, 8> seenByBen;
  ben.GetSessions("P-TOWER", seenByBen, false, true);
  ASSERT_EQ(seenByBen.GetSize(), 2u);
  EXPECT_EQ(seenByBen[0].login, QN::UniString("anna"));
  std::string bytes;
  uint32_t count = 0;
  ASSERT_TRUE(ben.GetSessionAttribute(annas.id, "ComputerName", bytes, count));
  EXPECT_EQ(bytes, "ANNA-PC");
  // An attribute that was not set is reported by false and not by a refusal.
  EXPECT_FALSE(ben.GetSessionAttribute(annas.id, "UserPreferencesData", bytes, count));
  QN::PagedArray<Orvane::Protocol::SessionInfo, 8> own;
  // With the third argument true, the list shrinks from both sessions to the caller's own.
  ben.GetSessions("P-TOWER", own, true, true);
  ASSERT_EQ(own.GetSize(), 1u);
  EXPECT_EQ(own[0].id, bens.id);

  // One user gets one session per project, even though the first was started with 1 and this one
  // asks for 0. The refused calls here are handed bens again and must leave it as it was, because
  // its user number and id are used further down.
  EXPECT_EQ(RefusalOf([&] { ben.StartSession("P-TOWER", 0, bens); }), ResponseCode::SessionExists);
  EXPECT_EQ(RefusalOf([&] { ben.StartSession("P-ANNEX", 0, bens); }), ResponseCode::AccessDenied);
  // As an administrator anna may enter Annex, so what is refused is the 1 on a locked project, not
  // her access.
  EXPECT_EQ(RefusalOf([&] { anna.StartSession("P-ANNEX", 1, bens); }), ResponseCode::WriteRefused);
  EXPECT_EQ(RefusalOf([&] { anna.StartSession("P-NONE", 0, bens); }), ResponseCode::ProjectNotFound);

  // Ends the session of another user, named by user number; ben's client learns of it only when
  // its next call is refused.
  anna.ForceLogout(annas.id, bens.userNumber, "Role changes");
  // Emptied first, so that the two sessions listed earlier cannot count towards the one expected
  // now.
  seenByBen.Clear();
  anna.GetSessions("P-TOWER", seenByBen, false, false);
  EXPECT_EQ(seenByBen.GetSize(), 1u) << "ben's session was ended";
  EXPECT_EQ(RefusalOf([&] { ben.GetProjectState(bens.id); }), ResponseCode::SessionNotFound);
  anna.CloseSession(annas.id);
  // Closing is not repeatable: the second call finds no session and is refused.
  EXPECT_EQ(RefusalOf([&] { anna.CloseSession(annas.id); }), ResponseCode::SessionNotFound);
}

TEST_F(ProtocolClientTest, MembersAreExpandedToUsers) {
  OrvaneClient ben("srv1", 5678, "ben", "secret", true);
  Orvane::Protocol::SessionInfo session;
  ben.StartSession("P-TOWER", 0, session);
  QN::PagedArray<Orvane::Protocol::ProjectMemberInfo, 8> members;
  ben.GetProjectMembers(session.id, members);
  // anna could enter Tower as an administrator, but she is no member and is not listed.
  ASSERT_EQ(members.GetSize(), 1u);
  EXPECT_EQ(members[0].login, QN::UniString("ben"));
  // Users are numbered in the order they were added, so ben, the second, has 2.
  EXPECT_EQ(members[0].userNumber, 2);
}

TEST_F(ProtocolClientTest, OperationsNeedALogin) {
  OrvaneClient anonymous("srv1", 5678, "", "", true);
  QN::PagedArray<Orvane::Protocol::SessionInfo, 8> sessions;
  // Connecting without a login worked above; it is the operation that is refused.
  EXPECT_EQ(RefusalOf([&] { anonymous.GetSessions("P-TOWER", sessions, false, false); }), ResponseCode::LoginRefused);
}

TEST(ServerConfiguration, KindsOneTwoAndThree) {
  ServerSim::ScopedWorld world(ServerSim::World::Builder()
                                   .Server("one", 100)
                                   .Kind(1)
                                   .Version(13, 5)
                                   .Server("many", 200)
                                   .Module(13)
                                   .Module(14)
                                   .Server("front", 300)
                                   .Module(15)
                                   .Kind(3, 399)
                                   .Build());
  // One object takes all the answers, so each call has to replace what the one before left in it.
  Orvane::Protocol::ServerConfigurationInfo info;
  OrvaneClient("one", 100, "", "", true).GetServerConfiguration(info);
  EXPECT_EQ(info.GetServerKind(), 1);
  EXPECT_EQ(info.GetProductVersion().major, 13u);
  // The ports follow from the server's own port 100: the first entry is one above it, the third is
  // the port itself.
  EXPECT_EQ(info.GetPorts()[0], 101);
  EXPECT_EQ(info.GetPorts()[2], 100);

  OrvaneClient("many", 200, "", "", true).GetServerConfiguration(info);
  // No kind was set for this server; with modules it reports kind 2.
  EXPECT_EQ(info.GetServerKind(), 2);
  ASSERT_EQ(info.GetModules().GetSize(), 2u);
  EXPECT_EQ(info.GetModules()[1].GetModuleVersion(), 14u);
  // The second module sits ten above the server's port 200: 210 for the model and 211 for
  // management.
  EXPECT_EQ(info.GetModules()[1].GetManagementPort(), 211);
  EXPECT_EQ(info.GetModules()[1].GetModelPort(), 210);

  OrvaneClient("front", 300, "", "", true).GetServerConfiguration(info);
  EXPECT_EQ(info.GetServerKind(), 3);
  // A server of kind 3 mainly points elsewhere: asked on 300, it names 399, and the modules are
  // found by asking there.
  EXPECT_EQ(info.GetRedirectPort(), 399);
  OrvaneClient("front", 399, "", "", true).GetServerConfiguration(info);
  EXPECT_EQ(info.GetServerKind(), 2);
  // A size of 1 shows that the two modules of the earlier server are gone.
  ASSERT_EQ(info.GetModules().GetSize(), 1u);
  EXPECT_EQ(info.GetModules()[0].GetModelPort(), 300);
}

// The header claims anna as sender, yet the stored message carries ben, the login of the session
// it was sent in. What the header says must not decide who sent a mail.
TEST_F(ProtocolClientTest, ASentMessageIsKeptWithTheSendingSessionsLogin) {
  OrvaneClient client("srv1", 5678, "ben", "secret", true);
  Orvane::Protocol::SessionInfo session;
  client.StartSession("P-TOWER", 0, session);
  Orvane::Protocol::Message message;
  message.SetMailId("M-1");
  QN::HashTable<QN::UniString, QN::UniString> header;
  header.Put("Sender", "anna");  // posing as another member
  message.SetMailHeader(header);
  message.SetBody("abc", 3);
  QN::PagedArray<QN::UniString, 8> failures;
  // False means that at least one recipient failed, not that nothing was sent. carl is disabled
  // and no member, and ghost does not exist, so both are listed; anna still gets the message.
  EXPECT_FALSE(client.SendMail(session.id, {"anna", "carl", "ghost"}, message, failures));
  const QN::PagedArray<QN::UniString, 8> expected{"carl", "ghost"};
  EXPECT_EQ(failures, expected);
  world_->Read([](const ServerSim::State& state) {
    const auto& stored = state.FindServer("srv1")->messages.at("P-TOWER");
    // An ASSERT inside a lambda leaves only the lambda. Here it keeps stored[0] from being read
    // when nothing was stored.
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].id, "M-1");
    EXPECT_EQ(stored[0].sender, "ben");
    EXPECT_EQ(stored[0].body, "abc");
    // Only recipients that were accepted get flags, and both flags start out false.
    EXPECT_EQ(stored[0].readBy.size(), 1u);
    EXPECT_FALSE(stored[0].readBy.at("anna"));
    EXPECT_FALSE(stored[0].historical.at("anna"));
  });
  world_->Inject(ServerSim::Fault::On("srv1", "SendMail").Refuse(ResponseCode::SessionNotFound));
  EXPECT_EQ(RefusalOf([&] { client.SendMail(session.id, {"anna"}, message, failures); }),
            ResponseCode::SessionNotFound);
}

// Each member sees only the messages addressed to them, with their own flags; a repeat of an id is not
// delivered twice, and a message deleted by its last holder is gone.
TEST_F(ProtocolClientTest, MessagesAreReadFlaggedAndDeletedPerRecipient) {
  OrvaneClient ben("srv1", 5678, "ben", "secret", true);
  Orvane::Protocol::SessionInfo benSession;
  ben.StartSession("P-TOWER", 0, benSession);
  OrvaneClient anna("srv1", 5678, "anna", "pw", true);
  Orvane::Protocol::SessionInfo annaSession;
  anna.StartSession("P-TOWER", 0, annaSession);
  QN::PagedArray<QN::UniString, 8> failures;
  // M-1 is sent twice. The repeat is still answered with true, so the sender cannot tell it from a
  // first delivery.
  for (const char* id : {"M-1", "M-2", "M-1"}) {
    Orvane::Protocol::Message message;
    message.SetMailId(id);
    // The ids serve as bodies too; each is three characters long.
    message.SetBody(id, 3);
    EXPECT_TRUE(ben.SendMail(benSession.id, {"anna"}, message, failures)) << id;
  }
  QN::PagedArray<Orvane::Protocol::Message, 8> mails;
  anna.GetMails(annaSession.id, 0, mails, true);
  ASSERT_EQ(mails.GetSize(), 2u) << "the repeat of M-1 is not delivered again";
  EXPECT_EQ(mails[0].GetMailId(), "M-1");
  EXPECT_EQ(mails[0].GetServerSenderLogin(), "ben");
  EXPECT_FALSE(mails[0].IsRead());
  mails.Clear();
  ben.GetMails(benSession.id, 0, mails, true);
  EXPECT_EQ(mails.GetSize(), 0u) << "ben is no recipient";

  QN::HashTable<QN::UniString, bool> flags;
  flags.Put("M-2", true);
  // anna has no message M-9. Its flag is accepted without a refusal but leaves no trace: the
  // status list below has two entries, M-1 and M-2.
  flags.Put("M-9", true);
  anna.SetMailStatus(annaSession.id, flags);
  // Read and historical are separate flags, set and fetched by calls of their own, though the same
  // table is passed for both.
  anna.SetMailHistorical(annaSession.id, flags);
  QN::HashTable<QN::UniString, bool> read;
  QN::HashTable<QN::UniString, bool> historical;
  anna.GetMailStatus(annaSession.id, read, true);
  anna.GetMailHistorical(annaSession.id, historical, true);
  EXPECT_EQ(read.GetSize(), 2u);
  EXPECT_FALSE(read.Get("M-1"));
  EXPECT_TRUE(read.Get("M-2"));
  EXPECT_TRUE(historical.Get("M-2"));

  QN::PagedArray<QN::UniString, 8> deleted;
  anna.DeleteMail(annaSession.id, {"M-1", "M-9"}, deleted);
  // Lists what was really deleted, so M-9 is missing from it while the call itself succeeds.
  EXPECT_EQ(deleted, (QN::PagedArray<QN::UniString, 8>{"M-1"}));
  // Emptied so that an M-1 entry from the earlier answer cannot pass for a current one.
  read.Clear();
  anna.GetMailStatus(annaSession.id, read, true);
  EXPECT_FALSE(read.ContainsKey("M-1"));
  world_->Read([](const ServerSim::State& state) {
    // The message itself goes with its last recipient: M-1 had only anna, so M-2 is the one left.
    EXPECT_EQ(state.FindServer("srv1")->messages.at("P-TOWER").size(), 1u) << "M-1 had no other holder";
  });
}

TEST(NetworkUtility, AnswersFromTheNetworkTable) {
  auto world = ServerSim::World::Builder().Server("srv1", 5678).InternalHost("10.0.0.5").Build();
  // Changes the network table before the world is put in place for the utility to answer from.
  world->Write([](ServerSim::State& state) {
    state.machine.unreachableAddresses.insert("10.0.0.5");
    state.machine.routeEnds["192.0.2.7"] = "198.51.100.1";
  });
  ServerSim::ScopedWorld scoped(world);
  auto utility = Communication::OVUtility::GetUtility();
  EXPECT_TRUE(utility->IsReachable("srv1"));
  // The internal address belongs to srv1, yet it is unreachable while the name is not: the table
  // is asked for the very address given.
  EXPECT_FALSE(utility->IsReachable("10.0.0.5"));
  EXPECT_FALSE(utility->IsReachable("nowhere"));
  // With no entry in the table, the route to a known host ends at that host; an entry replaces the
  // end, and an unknown host gives an empty string.
  EXPECT_EQ(utility->GetRouteEnd("srv1"), QN::UniString("srv1"));
  EXPECT_EQ(utility->GetRouteEnd("192.0.2.7"), QN::UniString("198.51.100.1"));
  EXPECT_TRUE(utility->GetRouteEnd("nowhere").IsEmpty());
}

}  // namespace
