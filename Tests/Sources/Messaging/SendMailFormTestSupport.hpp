#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <IO/FileSystem.hpp>
#include <IO/Location.hpp>
#include <OVCB/FDSignalClient.hpp>
#include <OVCTest/LibraryResourcesTest.hpp>
#include <OVCTest/TempFolder.hpp>
#include <QN/NamedSemaphore.hpp>
#include <QN/Ref.hpp>
#include <RodEruziri/NativeImage.hpp>
#include <VX/SystemDialogs.hpp>

#include "Messaging/ProjectMembers.hpp"
#include "MessagingTestSupport.hpp"
#include "ProjectAccess/UISettings.hpp"

namespace OVCTest {

// One member of the test project: login and full name; the photo is the placeholder.
struct FormMember {
  const char* login;
  const char* fullName;
};

// The send forms' surroundings: the library attached, a member list filled as a fetch would fill it, the
// project's presence service, and a cache folder and special folders of the test's own.
class SendMailFormTest : public LibraryResourcesTest {
 protected:
  SendMailFormTest()
      : signalClient_(ProjectLocation("anna", "Tower")),
        manager_(signalClient_, "anna", "S1", IO::LocationFromPath(QN::UniString(CacheFolder().string()))),
        members_(signalClient_, &manager_) {}

  void SetUp() override {
    LibraryResourcesTest::SetUp();
    std::filesystem::create_directories(CacheFolder());
    IO::fileSystem.SetSpecialLocationRoot(IO::LocationFromPath(QN::UniString((temp_.Path() / "special").string())));
    QN::NamedSemaphore::SetFolder(temp_.Path() / "locks");
    OVC::UISettings::SetUseUserPhotoOnUI(false);
  }
  void TearDown() override {
    QN::NamedSemaphore::SetFolder({});
    IO::fileSystem.SetSpecialLocationRoot(IO::Location());
    LibraryResourcesTest::TearDown();
  }

  std::filesystem::path CacheFolder() const { return temp_.Path() / "cache"; }

  // The member list holds exactly `members`, in this order, each with a normal session.
  void SetMembers(const std::vector<FormMember>& members) {
    auto infos = QN::MakeCounted<OVC::ProjectMembers::Members>();
    auto photos = QN::MakeCounted<OVC::ProjectMembers::Photos>();
    auto sessions = QN::MakeCounted<OVC::ProjectMembers::Sessions>();
    auto normal = QN::MakeCounted<OVC::ProjectMembers::SessionIds>();
    uint16_t number = 1;
    for (const FormMember& member : members) {
      Orvane::Protocol::ProjectMemberInfoEx info;
      info.fullName = member.fullName;
      info.login = member.login;
      info.userNumber = number;
      info.userId = QN::UniString::Printf("6f1c2b9e-0000-4000-8000-0000000000%02d", number);
      infos->Push(info);
      photos->Push(RodEruziri::NativeImage());
      Orvane::Protocol::SessionInfo session;
      session.id = QN::UniString::Printf("S%d", number);
      session.userNumber = number;
      session.login = member.login;
      sessions->Push(session);
      normal->Add(session.id);
      ++number;
    }
    members_.RefreshProjectMembers(infos, photos, sessions, normal);
  }

  OVCB::PresenceService& Presence() { return signalClient_.GetPresenceService(); }

  TempFolder temp_;
  OVCB::FDSignalClient signalClient_;
  FakeProjectManager manager_;
  OVC::ProjectMembers members_;
};

}  // namespace OVCTest
