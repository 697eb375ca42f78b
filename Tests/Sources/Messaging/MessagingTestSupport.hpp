#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include <IO/Location.hpp>
#include <OVCB/FDSignalClient.hpp>
#include <OVCB/Locations.hpp>
#include <OVCB/PasswordCoding.hpp>
#include <OVCB/ProjectConnectionManagerInterface.hpp>
#include <OVCTest/PollUntil.hpp>
#include <OVCTest/ProjectLocation.hpp>
#include <Orvane/Client/OrvaneClient.hpp>
#include <QN/Guid.hpp>
#include <QN/MessageLoop.hpp>
#include <QN/UniString.hpp>
#include <RodEruziri/NativeImage.hpp>
#include <ServerSim/Builder.hpp>

#include "Messaging/ClientMail.hpp"
#include "Messaging/ProjectMembersObserver.hpp"

namespace OVCTest {

// The connection manager of an opened project as the messaging classes read it: fixed connection data, a
// cache folder and a signal client of the test's own.
class FakeProjectManager : public OVCB::ProjectConnectionManagerInterface {
 public:
  // Keeps a reference to the signal client, so that client must outlive the manager; the login,
  // session id and folder are held as members of its own.
  FakeProjectManager(OVCB::FDSignalClient& signalClient, const char* login, const char* sessionId,
                     const IO::Location& cacheFolder)
      : signalClient_(signalClient), login_(login), sessionId_(sessionId), cacheFolder_(cacheFolder) {}

  QN::UniString GetHost() const override { return "srv1"; }
  uint16_t GetPort() const override { return 5678; }
  QN::UniString GetLoginName() const override { return login_; }
  QN::UniString GetPassword() const override { return "pw"; }
  QN::UniString GetProjectName() const override { return "Tower"; }
  // Differs from the login on purpose-visible text: "anna" gives "anna (full)", so a mix-up of the
  // two names shows in a comparison.
  QN::UniString GetUserName() const override { return login_ + QN::UniString(" (full)"); }
  QN::UniString GetUserId() const override { return QN::UniString(); }
  int32_t GetLogonId() const override { return 0; }
  QN::UniString GetProjectId() const override { return "P-TOWER"; }
  QN::UniString GetSessionId() const override { return sessionId_; }
  void SetUserAttributes(OVCB::UserAttributes*) override {}
  const OVCB::UserAttributes* GetUserAttributes() const override { return nullptr; }
  IO::Location GetOrvaneLocation() const override { return signalClient_.GetOrvaneLocation(); }
  IO::Location GetCacheFolderLocation() const override { return cacheFolder_; }
  OVCB::FDSignalClient* GetSignalClient() const override { return &signalClient_; }
  void RemoveCachedProjectInfo() override {}
  bool IsSecondary() const override { return secondary; }
  void TransactionComitted() override {}
  void SetCachedProjectInfo(OVCB::CachedProjectInfo*, bool) override {}
  OVCB::CachedProjectInfo* GetCachedProjectInfo() override { return nullptr; }
  const OVCB::CachedProjectInfo* GetCachedProjectInfo() const override { return nullptr; }

  // Read afresh by each IsSecondary call, so a test can switch it while the manager is in use.
  bool secondary = false;

 private:
  OVCB::FDSignalClient& signalClient_;
  QN::UniString login_;
  QN::UniString sessionId_;
  IO::Location cacheFolder_;
};

// Counts the member list's change notices and notes the thread of the last.
class MembersObserver : public OVC::ProjectMembersObserver {
 public:
  // Detaches while this class's override and fields still exist, so a source that outlives the
  // observer has nothing destroyed to call.
  ~MembersObserver() override { DetachFromAllSources(); }
  int changes = 0;
  std::thread::id thread;

 protected:
  void _ProjectMembersChanged(VM) override {
    ++changes;
    // Holds the default id, which stands for no thread, until the first notice arrives.
    thread = std::this_thread::get_id();
  }
};

// Pumps the user-interface message loop until `done` holds; false after the cap.
template <typename Done>
bool PumpUntil(Done done) {
  return PollUntil([&] {
    // Pumping comes before the check, so work already queued can satisfy the condition in the same
    // round.
    QN::MessageLoop::GetInstance().Pump();
    return done();
  });
}

// Tower on srv1 with its members anna (session S1) and ben (session S2).
inline std::unique_ptr<ServerSim::ScopedWorld> MakeTowerOfAnnaAndBen() {
  // No session id is passed here, yet BenSendsToAnna sends under S2; reordering or adding sessions
  // must leave ben with that id.
  return std::make_unique<ServerSim::ScopedWorld>(ServerSim::World::Builder()
                                                      .Server("srv1", 5678)
                                                      .User("anna", "pw")
                                                      .User("ben", "pw")
                                                      .Project("Tower")
                                                      .ProjectId("P-TOWER")
                                                      .Member("anna")
                                                      .Member("ben")
                                                      .Session("anna", "PC-A")
                                                      .Session("ben", "PC-B")
                                                      .Build());
}

// ben sends anna a message of type normal with `body` and `importance` through the server of Tower.
inline void BenSendsToAnna(const char* body, OVC::ClientMail::Importance::Value importance) {
  OVC::ClientMail mail;
  // A fresh id per call keeps two messages with equal text distinct.
  mail.SetId(QN::Guid::Generate().ToUniString());
  mail.SetBodyText(body);
  mail.SetImportance(importance);
  mail.SetType(OVC::ClientMail::Type::Normal);
  mail.SetSender_("ben");
  mail.SetSenderFullName_("Ben Holt");
  mail.SetRecipientsLoginName({"anna"});
  Orvane::Protocol::Message message;
  EXPECT_EQ(mail.OrvaneMessageConvertFrom(message), 0);
  Orvane::Client::OrvaneClient ben("srv1", 5678, "ben", "pw", true);
  OVC::ClientMail::LoginList failed;
  // Returns after the send without waiting for anna's client, so callers pump until the message
  // arrives there.
  EXPECT_TRUE(ben.SendMail("S2", {"anna"}, message, failed));
}

// A small PNG picture of `width` x `height`.
inline std::string PngBytes(int width, int height) {
  const std::vector<uint8_t> png = RodEruziri::NativeImage::Create(width, height).Encode(RodEruziri::ImageFormat::PNG);
  // Built from the iterator range because PNG data contains zero bytes, at which a C-string
  // constructor would stop.
  return std::string(png.begin(), png.end());
}

}  // namespace OVCTest
