/*
 * Checks how two kinds of signal client carry server signals and presence changes to their
 * observers across threads. A client delivers on a thread of its own while the tests act on
 * theirs, so Recorder keeps its list under a lock and the tests poll it until the expected count
 * is reached. The fixture is a template, and each test runs once per client type. Observers have
 * to be detached before they are destroyed, because delivery goes on in the background.
 */
#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

#include <IO/FileSystem.hpp>
#include <OVCB/FDSignalClient.hpp>
#include <OVCB/SignalClient.hpp>
#include <OVCTest/PollUntil.hpp>
#include <OVCTest/ProjectLocation.hpp>
#include <OVCTest/TempFolder.hpp>
#include <Orvane/Client/OrvaneClient.hpp>
#include <QN/Lock.hpp>
#include <QN/Synchronized.hpp>
#include <ServerSim/Builder.hpp>

namespace {

using Orvane::Protocol::SignalId;

// What reached an observer of a signal client, and on which thread.
class Recorder : public OVCB::SignalObserver, public OVCB::PresenceServiceObserver {
 public:
  // A failing ASSERT leaves a test before its Detach calls, so the destructor has to cut whatever
  // ties are left.
  ~Recorder() override { DetachFromAllSources(); }

  struct Seen {
    // A signal id when presence is false and a presence state when it is true; the number alone
    // does not tell which.
    int32_t what;
    bool presence;
    std::thread::id thread;
  };
  // Returns a copy made under the lock, because the delivery thread may append while the caller is
  // still looking at the result.
  std::vector<Seen> Get() const {
    QN::Synchronized hold(lock_);
    return seen_;
  }
  // Kept outside the lock because _PrimaryServiceStateChanged runs on the thread that calls
  // SetState, which is also the thread that reads this.
  std::thread::id primaryThread;

 protected:
  void _SignalReceived(SignalObserver::VM, SignalId signal, const QN::UniString&) override { Record(signal, false); }
  void _ServiceStateChanged(PresenceServiceObserver::VM, int32_t state) override { Record(state, true); }
  void _PrimaryServiceStateChanged(PresenceServiceObserver::VM, int32_t) override {
    primaryThread = std::this_thread::get_id();
  }

 private:
  void Record(int32_t what, bool presence) {
    QN::Synchronized hold(lock_);
    seen_.push_back({what, presence, std::this_thread::get_id()});
  }
  mutable QN::Lock lock_;
  std::vector<Seen> seen_;
};

// The earlier client and the later one, which is the earlier one with internal signals added, deliver alike.
template <typename Client>
class SignalDeliveryTest : public ::testing::Test {
 protected:
  // anna belongs to both projects and ben to Tower only, so a signal for Tower can be held against
  // a client of the same user in Annex.
  SignalDeliveryTest()
      : world_(ServerSim::World::Builder()
                   .Server("srv1", 5678)
                   .User("anna", "pw")
                   .User("ben", "secret")
                   .Project("Tower")
                   .ProjectId("P-TOWER")
                   .Member("anna")
                   .Member("ben")
                   .Project("Annex")
                   .ProjectId("P-ANNEX")
                   .Member("anna")
                   .Build()) {}

  ServerSim::ScopedWorld world_;
};

using Clients = ::testing::Types<OVCB::SignalClient, OVCB::FDSignalClient>;
// Inside the typed tests, fixture members need this->, because the base class depends on the type
// parameter.
TYPED_TEST_SUITE(SignalDeliveryTest, Clients);

TYPED_TEST(SignalDeliveryTest, ServerSignalsReachTheProjectsOtherClientsOnTheDeliveryThreadInOrder) {
  // The project is called Tower; the lower-case name has to find it all the same.
  TypeParam annaTower(OVCTest::ProjectLocation("anna", "tower"));
  TypeParam annaAnnex(OVCTest::ProjectLocation("anna", "Annex"));
  TypeParam benTower(OVCTest::ProjectLocation("ben", "Tower"));
  Recorder anna;
  Recorder annex;
  Recorder ben;
  annaTower.Attach(anna);
  annaAnnex.Attach(annex);
  benTower.Attach(ben);

  // This client acts as ben, so ben's own signal client is not told of the session and the mail.
  // The third signal is raised by the server itself and reaches both users: anna hears three, ben
  // one.
  Orvane::Client::OrvaneClient sender("srv1", 5678, "ben", "secret", true);
  Orvane::Protocol::SessionInfo session;
  sender.StartSession("P-TOWER", 0, session);  // members changed
  Orvane::Protocol::Message message;
  message.SetMailId("M-1");
  QN::PagedArray<QN::UniString, 8> failures;
  sender.SendMail(session.id, {"anna"}, message, failures);  // new mail
  this->world_->RaiseSignal("srv1", "P-TOWER", ServerSim::Signal::MembersChanged);

  ASSERT_TRUE(OVCTest::PollUntil([&] { return anna.Get().size() == 3; }));
  const std::vector<Recorder::Seen> seen = anna.Get();
  EXPECT_EQ(seen[0].what, SignalId::MembersChanged);
  EXPECT_EQ(seen[1].what, SignalId::NewMail);
  EXPECT_EQ(seen[2].what, SignalId::MembersChanged);
  EXPECT_NE(seen[0].thread, std::this_thread::get_id());
  ASSERT_TRUE(OVCTest::PollUntil([&] { return ben.Get().size() == 1; })) << "only the signal nobody caused";
  // Absence cannot be polled for, so this is looked at after the other two recorders have received
  // theirs.
  EXPECT_TRUE(annex.Get().empty()) << "another project hears nothing";
  annaTower.Detach(anna);
  annaAnnex.Detach(annex);
  benTower.Detach(ben);
}

// Who of the project is online follows its sessions on the server: read when the client is made, and again
// when a session starts or ends (the members-changed signal), before the observers hear the signal.
TYPED_TEST(SignalDeliveryTest, WhoIsOnlineFollowsTheProjectsSessions) {
  Orvane::Client::OrvaneClient ben("srv1", 5678, "ben", "secret", true);
  Orvane::Protocol::SessionInfo session;
  // Started before the signal clients are made, so that their first reading already finds ben
  // online.
  ben.StartSession("P-TOWER", 0, session);
  TypeParam anna(OVCTest::ProjectLocation("anna", "Tower"));
  TypeParam annex(OVCTest::ProjectLocation("anna", "Annex"));
  const OVCB::PresenceService& presence = anna.GetPresenceService();
  EXPECT_TRUE(presence.IsOnline("ben"));
  EXPECT_FALSE(presence.IsOnline("anna")) << "no session of hers";
  EXPECT_FALSE(annex.GetPresenceService().IsOnline("ben")) << "another project's sessions count nothing";

  Recorder recorder;
  anna.Attach(recorder);
  ben.CloseSession(session.id);
  ASSERT_TRUE(OVCTest::PollUntil([&] { return recorder.Get().size() == 1; }));
  // Needs no poll of its own: the presence list is renewed before the signal that the recorder has
  // just heard.
  EXPECT_FALSE(presence.IsOnline("ben")) << "already when the signal arrived";
  ben.StartSession("P-TOWER", 0, session);
  ASSERT_TRUE(OVCTest::PollUntil([&] { return recorder.Get().size() == 2; }));
  EXPECT_TRUE(presence.IsOnline("ben"));
  anna.Detach(recorder);
}

TYPED_TEST(SignalDeliveryTest, PresenceChangesAreToldAtOnceAndAgainOnTheDeliveryThread) {
  TypeParam client(OVCTest::ProjectLocation("anna", "Tower"));
  Recorder recorder;
  // Attached to the presence service and not to the client. One SetState then makes two calls:
  // _PrimaryServiceStateChanged before it returns, on the caller's thread, and
  // _ServiceStateChanged later on the delivery thread.
  client.GetPresenceService().Attach(&recorder);
  client.GetPresenceService().SetState(OVCB::PresenceService::Online);
  EXPECT_EQ(recorder.primaryThread, std::this_thread::get_id());
  ASSERT_TRUE(OVCTest::PollUntil([&] { return recorder.Get().size() == 1; }));
  EXPECT_TRUE(recorder.Get()[0].presence);
  EXPECT_EQ(recorder.Get()[0].what, OVCB::PresenceService::Online);
  EXPECT_NE(recorder.Get()[0].thread, std::this_thread::get_id());
  client.GetPresenceService().Detach(&recorder);
}

// Observers come and go while signals stream in; none is reached after it detached, and destroying the client
// with signals still queued ends its thread.
TYPED_TEST(SignalDeliveryTest, ObserversDetachAndTheClientGoesWhileSignalsArrive) {
  // Held by pointer so that it can be destroyed in the middle of the stream. The test has no
  // expectation of its own: it passes by coming to an end without a hang or a crash.
  auto client = std::make_unique<TypeParam>(OVCTest::ProjectLocation("anna", "Tower"));
  std::thread raiser([&] {
    for (int i = 0; i < 200; ++i) this->world_->RaiseSignal("srv1", "P-TOWER", ServerSim::Signal::NewMail);
  });
  // Each round destroys its recorder, so a signal delivered after Detach would touch a dead
  // object.
  for (int i = 0; i < 50; ++i) {
    Recorder recorder;
    client->Attach(recorder);
    client->GetPresenceService().Attach(&recorder);
    // Alternates, so that each round sets another state than the round before.
    client->GetPresenceService().SetState(i % 2 == 0 ? OVCB::PresenceService::Online : OVCB::PresenceService::Offline);
    client->GetPresenceService().Detach(&recorder);
    client->Detach(recorder);
  }
  // Comes before the join, so that the raiser may still be sending when the client goes. The join
  // must follow before the test ends, since the raiser uses world_ and destroying a joinable
  // std::thread ends the program.
  client.reset();
  raiser.join();
}

}  // namespace
