/*
 * Checks how an opened project is described, reached and remembered on the client side, against a
 * simulated server. A location carrying the server, project, login and coded password goes into
 * signal clients, protocol clients and connection managers, and the tests read back what these
 * make of it. Coding a password depends on the file system's special location root, a global that
 * the fixture points at its own folder, so the root must be set before the first location is
 * built. One refusal is checked twice over: by the exception and by the number of connections the
 * server saw.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <Communication/ResponseContentException.hpp>
#include <IO/FileSystem.hpp>
#include <OVCB/Exceptions.hpp>
#include <OVCB/FDSignalClient.hpp>
#include <OVCB/Locations.hpp>
#include <OVCB/PasswordCoding.hpp>
#include <OVCB/Permission.hpp>
#include <OVCB/ProjectClients.hpp>
#include <OVCB/ProjectConnectionManager.hpp>
#include <OVCB/UserAttributes.hpp>
#include <OVCTest/TempFolder.hpp>
#include <QN/IChannelAdapterForIBinaryChannel.hpp>
#include <QN/MemoryIBinaryChannel.hpp>
#include <QN/MemoryOBinaryChannel.hpp>
#include <QN/OChannelAdapterForOBinaryChannel.hpp>
#include <ServerSim/Builder.hpp>

namespace {

using Orvane::Protocol::SignalId;

class OpenedProjectTest : public ::testing::Test {
 protected:
  OpenedProjectTest()
      : world_(ServerSim::World::Builder()
                   .Server("srv1", 5678)
                   .Permission("P-R", "Read")
                   .Permission("P-W", "Write")
                   .Role("Architect", {"P-R", "P-W"})
                   .User("anna", "pw")
                   .Project("Tower")
                   .ProjectId("P-TOWER")
                   .Member("anna", "Architect")
                   .Project("tower annex")
                   .ProjectId("P-ANNEX")
                   .Build()) {
    // The password key is looked up below this root, so the root has to stay the same between
    // coding a password and decoding it.
    IO::fileSystem.SetSpecialLocationRoot(IO::Location(QN::UniString(temp_.Path().string())));
  }
  // The root is global and outlives the test; without the reset, later tests would look for their
  // key in this test's folder. The body runs before temp_ is destroyed, so the root stops naming
  // the folder before its owner goes.
  ~OpenedProjectTest() override { IO::fileSystem.SetSpecialLocationRoot(IO::Location()); }

  static IO::Location ProjectLocation(const char* password) {
    IO::Location location;
    location.SetScheme("orvane");
    location.SetUserName("anna");
    // The location carries the password in coded form; whoever logs in with it has to decode it
    // first.
    location.SetPassword(OVCB::CodePassword(password));
    location.SetPort(5678);
    OVCB::SetServerName(location, "srv1");
    OVCB::SetProjectName(location, "Tower");
    return location;
  }

  OVCTest::TempFolder temp_;
  ServerSim::ScopedWorld world_;
};

// Records what reaches it; takes only the kinds it is given.
class SignalRecorder : public OVCB::FDSignalClientObserver {
 public:
  explicit SignalRecorder(std::vector<SignalId> taken) : taken_(std::move(taken)) {}
  // Detaches while the overrides of this class still exist. Once this body has ended, a virtual
  // call would no longer reach them.
  ~SignalRecorder() override { DetachFromAllSources(); }
  std::vector<OVCB::FDSignalClient::RaisedSignal> received;

 protected:
  void _SignalReceived(VM, SignalId signal, const QN::UniString& text) override { received.push_back({signal, text}); }
  // Asked per kind before a signal is handed over; an empty list takes nothing.
  bool _CheckSignalType(VM, SignalId signal) override {
    return std::find(taken_.begin(), taken_.end(), signal) != taken_.end();
  }

 private:
  std::vector<SignalId> taken_;
};

// The detached recorder takes both kinds, so its empty list at the end comes from Detach and not
// from the filter. The lists are compared without waiting, so an internal signal has to reach its
// observers before RaiseInternalSignal returns.
TEST_F(OpenedProjectTest, SignalClientKeepsRaisedSignalsAndHandsObserversTheKindsTheyTake) {
  OVCB::FDSignalClient client(ProjectLocation("pw"));
  SignalRecorder sessions({SignalId::SessionOnOtherComputer});
  SignalRecorder detached({SignalId::SessionOnOtherComputer, SignalId::UserRefused});
  client.Attach(sessions);
  client.Attach(detached);
  client.Detach(detached);

  client.RaiseInternalSignal(SignalId::UserRefused, QN::UniString());
  client.RaiseInternalSignal(SignalId::SessionOnOtherComputer, "OTHER-PC");

  using Raised = OVCB::FDSignalClient::RaisedSignal;
  // The client keeps both signals in the order they were raised, even UserRefused, which no
  // attached observer takes.
  EXPECT_EQ(client.GetRaisedSignals(),
            (std::vector<Raised>{{SignalId::UserRefused, ""}, {SignalId::SessionOnOtherComputer, "OTHER-PC"}}));
  EXPECT_EQ(sessions.received, (std::vector<Raised>{{SignalId::SessionOnOtherComputer, "OTHER-PC"}}));
  EXPECT_TRUE(detached.received.empty());

  EXPECT_FALSE(client.IsForcedOffline());
  // No signal is raised here: the forced-offline answer follows the state of the presence service.
  client.GetPresenceService().SetState(OVCB::PresenceService::ForcedOffline);
  EXPECT_TRUE(client.IsForcedOffline());
}

TEST_F(OpenedProjectTest, UserAttributesRecordReadsBackAndADamagedCountSizesNothing) {
  OVCB::UserAttributes::PermissionSet permissions;
  permissions.Add("Read");
  permissions.Add("Übersicht");
  OVCB::UserAttributes written;
  ASSERT_TRUE(OVCB::Permission::GetUserAttributes(7, "Architect", permissions, written));

  QN::MemoryOBinaryChannel memory;
  QN::OChannelAdapterForOBinaryChannel out(memory);
  ASSERT_EQ(written.Write(out), 0);
  QN::MemoryIBinaryChannel source(memory.GetBuffer(), memory.GetSize());
  QN::IChannelAdapterForIBinaryChannel in(source);
  OVCB::UserAttributes read;
  ASSERT_EQ(read.Read(in), 0);
  EXPECT_EQ(read.GetUserId(), 7);
  EXPECT_EQ(read.GetRoleName(), QN::UniString("Architect"));
  EXPECT_TRUE(read.HasPermission("Read"));
  EXPECT_TRUE(read.HasPermission("Übersicht"));
  EXPECT_EQ(read.GetPermissions().GetSize(), 2u);

  // A record that claims four billion permissions and ends after the first.
  QN::MemoryOBinaryChannel damaged;
  QN::OChannelAdapterForOBinaryChannel damagedOut(damaged);
  // Written by hand in the order Read expects: user id, role name, number of permissions, then the
  // permissions one after another.
  ASSERT_EQ(damagedOut.Write(int32_t{7}), 0);
  ASSERT_EQ(QN::UniString("Architect").Write(damagedOut), 0);
  // Room reserved for this number up front would run to many gigabytes, so the set has to grow
  // only as entries really arrive.
  ASSERT_EQ(damagedOut.WriteULong(0xFFFFFFFFu), 0);
  ASSERT_EQ(QN::UniString("Read").Write(damagedOut), 0);
  QN::MemoryIBinaryChannel damagedSource(damaged.GetBuffer(), damaged.GetSize());
  QN::IChannelAdapterForIBinaryChannel damagedIn(damagedSource);
  EXPECT_NE(read.Read(damagedIn), 0);
  // The object still held two permissions from the good record. A size of 1 shows that the old set
  // was dropped, and that the entry read before the data ran out is kept although Read reports a
  // failure.
  EXPECT_TRUE(read.HasPermission("Read"));
  EXPECT_EQ(read.GetPermissions().GetSize(), 1u);
}

TEST_F(OpenedProjectTest, ProjectClientsLogInAndRefuseAForcedOfflineProjectWithoutAsking) {
  QN::Ref<Orvane::Client::OrvaneClient> client = OVCB::CreateOrvaneClient(ProjectLocation("pw"));
  EXPECT_TRUE(client->IsLoggedIn());
  EXPECT_EQ(OVCB::GetProjectId(*client, "Tower"), QN::UniString("P-TOWER"));
  EXPECT_EQ(OVCB::GetProjectId(*client, "TOWER"), QN::UniString()) << "the name is matched exactly";

  Orvane::Protocol::SessionInfo session;
  client->StartSession("P-TOWER", 0, session);
  EXPECT_EQ(session.roleName, QN::UniString("Architect"));
  EXPECT_EQ(session.permissions, (std::vector<QN::UniString>{"Read", "Write"}));
  // The session's logon id is the user's number in the server's own table, so it is looked up
  // there and not written out here.
  EXPECT_EQ(session.logonId, world_->GetServer("srv1")->users.FindUserByLogin("anna")->number);

  EXPECT_THROW(OVCB::CreateOrvaneClient(ProjectLocation("wrong")), Communication::ResponseContentException);

  OVCB::FDSignalClient signalClient(ProjectLocation("pw"));
  // This way of connecting consults the signal client first. The same arguments log in now and are
  // refused below, with the presence state as the only difference.
  EXPECT_TRUE(OVCB::CreateOrvaneClientOnOpenedProject(&signalClient, "srv1", 5678, "anna", "pw")->IsLoggedIn());
  signalClient.GetPresenceService().SetState(OVCB::PresenceService::ForcedOffline);
  // Forgets the connections made so far, so that the zero below speaks for the refused attempt
  // alone and proves that it stopped before connecting.
  world_->ClearCalls();
  EXPECT_THROW(OVCB::CreateOrvaneClientOnOpenedProject(&signalClient, "srv1", 5678, "anna", "pw"),
               OVCB::ForcedOfflineStateException);
  EXPECT_EQ(world_->CountCalls("srv1", "Connect"), 0u);
}

TEST_F(OpenedProjectTest, ManagerGivesTheLocationsDataAndOwnsWhatItIsHanded) {
  OVCB::ProjectConnectionManager primary(ProjectLocation("pw"), OVCB::ProjectConnectionManager::Secondary::No);
  EXPECT_FALSE(primary.IsSecondary());
  ASSERT_NE(primary.GetSignalClient(), nullptr);
  // The right side is built anew, so coding the same password twice under one key must not make
  // two locations differ.
  EXPECT_EQ(primary.GetSignalClient()->GetOrvaneLocation(), ProjectLocation("pw"));
  EXPECT_EQ(primary.GetHost(), QN::UniString("srv1"));
  EXPECT_EQ(primary.GetPort(), 5678);
  EXPECT_EQ(primary.GetLoginName(), QN::UniString("anna"));
  // The location holds the coded form; the manager gives back the plain text.
  EXPECT_EQ(primary.GetPassword(), QN::UniString("pw"));
  EXPECT_EQ(primary.GetProjectName(), QN::UniString("Tower"));
  EXPECT_EQ(primary.GetSessionId(), QN::UniString()) << "no descriptor yet";

  // Handed twice: the first attributes are freed (the sanitizer reports a leak otherwise).
  primary.SetUserAttributes(new OVCB::UserAttributes(1, "Architect", {}));
  // The manager owns what it is handed, so the caller must not delete either object; the latest
  // one is what the getter returns.
  primary.SetUserAttributes(new OVCB::UserAttributes(2, "Viewer", {}));
  EXPECT_EQ(primary.GetUserAttributes()->GetUserId(), 2);

  OVCB::ProjectConnectionManager secondary(ProjectLocation("pw"), OVCB::ProjectConnectionManager::Secondary::Yes);
  EXPECT_TRUE(secondary.IsSecondary());
  // A secondary manager has no signal client, so code that may get either kind has to check for
  // null.
  EXPECT_EQ(secondary.GetSignalClient(), nullptr);
}

}  // namespace
