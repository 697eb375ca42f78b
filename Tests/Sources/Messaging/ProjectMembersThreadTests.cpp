/*
 * Runs a member list against a simulated server and checks what a fetch puts into its tables, what
 * its stored records restore, and when a fetch ends early or never starts. Init returns while the
 * fetch runs on another thread, and its observer is told on the test's thread, so a test must pump
 * the message loop before it can see a change. Gates hold a chosen server call to fix the moment
 * at which a test acts. googletest builds the fixture anew for each test, so changes to the world,
 * the signal client or the manager do not carry over.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <utility>

#include <IO/MemoryIChannel.hpp>
#include <IO/MemoryOChannel.hpp>
#include <OVCTest/ScopedLogCapture.hpp>
#include <QN/ChannelStatus.hpp>
#include <QN/MessageLoop.hpp>
#include <ServerSim/Builder.hpp>

#include "Messaging/ProjectMembers.hpp"
#include "MessagingTestSupport.hpp"

namespace {

using OVC::ProjectMembers;
using OVCTest::MembersObserver;

// Tower's members: anna and ben work in it (ben twice, his first session as a viewer), carl has a session
// without a computer name, dave none. anna has a PNG photo, ben a GIF, which is not taken.
class ProjectMembersTest : public ::testing::Test {
 protected:
  // Sessions are indexed in the order they are added, from 0 for S1 to 3 for S4; the lambda below
  // relies on this, so a session inserted earlier would shift its targets.
  ProjectMembersTest()
      : world_(ServerSim::World::Builder()
                   .Server("srv1", 5678)
                   .Permission("P-R", "Read")
                   .Permission("P-W", "Write")
                   .Role("Architect", {"P-R", "P-W"})
                   .Role("Viewer", {"P-R"})
                   .User("anna", "pw")
                   .UserId("6f1c2b9e-0000-4000-8000-00000000000a")
                   .FullName("Anna", "Berg")
                   .Color(0x102030)
                   .Photo("image/png", OVCTest::PngBytes(4, 3))
                   .User("ben", "pw")
                   .FullName("Ben", "Holt")
                   .Photo("image/gif", "GIF89a")
                   .User("carl", "pw")
                   .User("dave", "pw")
                   .Project("Tower")
                   .ProjectId("P-TOWER")
                   .Member("anna", "Architect")
                   .Member("ben", "Viewer")
                   .Member("carl")
                   .Member("dave")
                   .Session("anna", "PC-A")  // S1
                   .Session("ben", "PC-B")   // S2
                   .Session("ben", "PC-C")   // S3
                   .Session("carl", "PC-D")  // S4
                   .Build()),
        signalClient_(OVCTest::ProjectLocation("anna", "Tower")),
        manager_(signalClient_, "anna", "S1", IO::Location()) {
    // Gives S3, ben's second session, the Architect role while S2 stays a Viewer. The two sessions
    // now differ in role and in the Write permission, so a test can tell which of them the list
    // took.
    world_->Write([](ServerSim::State& state) {
      ServerSim::Server& server = *state.FindServer("srv1");
      for (const ServerSim::Role& role : server.users.roles) {
        if (role.name == QN::UniString("Architect")) server.sessions[2].roleId = role.id;
      }
      // Leaves carl with a session that has no computer name, unlike dave, who has no session at
      // all.
      server.sessions[3].attributes.clear();
    });
  }

  // A fetched list, its observer told.
  std::unique_ptr<ProjectMembers> Fetched(MembersObserver& observer) {
    // The observer is attached before Init so that the first notice cannot be missed. On return
    // its count stands at 1, which later checks build on. Callers declare the observer before the
    // list, so the list is destroyed first.
    auto members = std::make_unique<ProjectMembers>(signalClient_, &manager_);
    members->Attach(observer);
    members->Init();
    EXPECT_TRUE(OVCTest::PumpUntil([&] { return observer.changes == 1; }));
    return members;
  }

  // Declaration order matters: the manager is built from the signal client, and both are built
  // after the world and destroyed before it.
  ServerSim::ScopedWorld world_;
  OVCB::FDSignalClient signalClient_;
  OVCTest::FakeProjectManager manager_;
};

TEST_F(ProjectMembersTest, AFetchListsTheMembersWithANormalSessionAndTheirFirstSessionsPermissions) {
  MembersObserver observer;
  auto members = Fetched(observer);
  EXPECT_EQ(observer.thread, std::this_thread::get_id());
  EXPECT_EQ(members->GetUserDataTable().GetSize(), 2u);
  EXPECT_TRUE(members->IsMember("anna"));
  EXPECT_TRUE(members->IsMember("ben"));
  for (const char* absent : {"carl", "dave"}) {
    SCOPED_TRACE(absent);
    EXPECT_FALSE(members->IsMember(absent));
    // Starts at a value other than 0, so the check below shows that a failed lookup writes 0 and
    // does not just leave the variable alone.
    int16_t id = 7;
    EXPECT_FALSE(members->GetUserIdFromLoginName(absent, id));
    EXPECT_EQ(id, 0);
  }
  int16_t anna = 0;
  ASSERT_TRUE(members->GetUserIdFromLoginName("anna", anna));
  QN::UniString name;
  EXPECT_TRUE(members->GetFullNameFromId(anna, name));
  EXPECT_EQ(name, "Anna Berg");
  const RodEruziri::NativeImage photo = members->GetImageFromId(anna);
  EXPECT_EQ(photo.GetWidth(), 4);
  EXPECT_EQ(photo.GetHeight(), 3);
  // The world's 0x102030 splits into red 0x10, green 0x20 and blue 0x30.
  EXPECT_EQ(members->GetUserDataTable().Get(anna).GetUserColor(), Gfx::Color(0x10, 0x20, 0x30));
  int16_t byGuid = 0;
  EXPECT_TRUE(members->GetUserIdFromGuid(QN::Guid::Parse("6f1c2b9e-0000-4000-8000-00000000000a"), byGuid));
  EXPECT_EQ(byGuid, anna);

  int16_t ben = 0;
  ASSERT_TRUE(members->GetUserIdFromLoginName("ben", ben));
  EXPECT_TRUE(members->GetImageFromId(ben).IsEmpty()) << "a GIF is not taken";
  const OVCB::UserAttributes* attributes = nullptr;
  ASSERT_TRUE(members->GetUserAttributesFromId(ben, &attributes));
  EXPECT_EQ(attributes->GetRoleName(), "Viewer") << "the first normal session's";
  // Had S3 been used, the role would be Architect and this permission present.
  EXPECT_FALSE(attributes->HasPermission("Write"));
}

// A Guid the server sends malformed costs that member its place, not the others theirs.
TEST_F(ProjectMembersTest, AMemberWithAMalformedGuidIsPassedOver) {
  auto infos = QN::MakeCounted<ProjectMembers::Members>();
  auto sessions = QN::MakeCounted<ProjectMembers::Sessions>();
  auto normal = QN::MakeCounted<ProjectMembers::SessionIds>();
  // Calls the refresh with hand-made tables, without a fetch. A member and its session are tied by
  // the user number, and the session counts as normal because its id is in the third table. Both
  // members get all of this, so the Guid is the only thing that can keep anna out.
  for (const auto& [login, guid] : {std::pair{"anna", "not a guid"}, {"ben", "6f1c2b9e-0000-4000-8000-00000000000b"}}) {
    Orvane::Protocol::ProjectMemberInfoEx info;
    info.login = login;
    // Taken before the push, so the numbers are 1 and 2 and the session ids S1 and S2.
    info.userNumber = static_cast<uint16_t>(infos->GetSize() + 1);
    info.userId = guid;
    infos->Push(info);
    Orvane::Protocol::SessionInfo session;
    session.id = QN::UniString::Printf("S%u", info.userNumber);
    session.userNumber = info.userNumber;
    sessions->Push(session);
    normal->Add(session.id);
  }
  ProjectMembers members(signalClient_, &manager_);
  members.RefreshProjectMembers(infos, QN::MakeCounted<ProjectMembers::Photos>(), sessions, normal);
  EXPECT_FALSE(members.IsMember("anna"));
  EXPECT_TRUE(members.IsMember("ben"));
}

// Photos are kept small whatever the server holds: scaled to 128 pixels on the longer side, and one of more
// than 2^22 pixels is not even decoded. The stored photo record is read the same way.
TEST_F(ProjectMembersTest, PhotosAreKeptScaledDownAndHugeOnesAreRefused) {
  world_->Write([](ServerSim::State& state) {
    for (ServerSim::User& user : state.FindServer("srv1")->users.users) {
      // 400 by 300 is scaled by 128/400, giving 128 by 96.
      if (user.login == QN::UniString("anna")) user.photo = {"image/png", OVCTest::PngBytes(400, 300)};
      // 2048 times 2049 is 4196352, one row of 2048 pixels above 2^22 = 4194304. It is a PNG, so
      // its type cannot be the reason it is refused.
      if (user.login == QN::UniString("ben")) user.photo = {"image/png", OVCTest::PngBytes(2048, 2049)};
    }
  });
  MembersObserver observer;
  auto members = Fetched(observer);
  int16_t anna = 0;
  int16_t ben = 0;
  ASSERT_TRUE(members->GetUserIdFromLoginName("anna", anna));
  ASSERT_TRUE(members->GetUserIdFromLoginName("ben", ben));
  EXPECT_EQ(members->GetImageFromId(anna).GetWidth(), 128);
  EXPECT_EQ(members->GetImageFromId(anna).GetHeight(), 96);
  EXPECT_TRUE(members->GetImageFromId(ben).IsEmpty());

  // Here the height is the longer side: 300 by 600 is scaled by 128/600, giving 64 by 128.
  const ProjectMembers::UserData large("zoe", "Zoe Lind", QN::Guid::Generate(),
                                       RodEruziri::NativeImage::Create(300, 600), Gfx::Color());
  IO::MemoryOChannel record;
  ASSERT_EQ(large.WritePhoto(record), 0);
  record.Flush();
  IO::MemoryIChannel channel(record.GetDestination(), record.GetDataSize());
  ProjectMembers::UserData user;
  ASSERT_EQ(user.ReadPhoto(channel), 0);
  EXPECT_EQ(user.GetImage().GetWidth(), 64);
  EXPECT_EQ(user.GetImage().GetHeight(), 128);
}

TEST_F(ProjectMembersTest, TheMemberAndPhotoRecordsRestoreTheTables) {
  MembersObserver observer;
  auto members = Fetched(observer);
  IO::MemoryOChannel record;
  IO::MemoryOChannel photos;
  ASSERT_EQ(members->Write(record), 0);
  ASSERT_EQ(members->WritePhotos(photos), 0);
  record.Flush();
  photos.Flush();

  // This list never calls Init, so whatever it holds comes from the records. The member record has
  // to be read first, because a photo whose user is not listed is passed over.
  ProjectMembers read(signalClient_, &manager_);
  IO::MemoryIChannel recordIn(record.GetDestination(), record.GetDataSize());
  ASSERT_EQ(read.Read(recordIn), 0);
  int16_t anna = 0;
  ASSERT_TRUE(read.GetUserIdFromLoginName("anna", anna));
  EXPECT_TRUE(read.GetImageFromId(anna).IsEmpty()) << "photos travel in their own record";
  EXPECT_TRUE(read.IsMember("ben"));
  const OVCB::UserAttributes* attributes = nullptr;
  ASSERT_TRUE(read.GetUserAttributesFromId(anna, &attributes));
  EXPECT_TRUE(attributes->HasPermission("Write"));
  EXPECT_TRUE(read.GetUserDataTable().Get(anna).HasNormalSession());

  IO::MemoryIChannel photosIn(photos.GetDestination(), photos.GetDataSize());
  ASSERT_EQ(read.ReadPhotos(photosIn), 0);
  EXPECT_EQ(read.GetImageFromId(anna).GetWidth(), 4);
}

// A photo of a user not listed is passed over and the next one read; a stored size beyond the data is the
// channel's error, and the photo stays as it was.
TEST_F(ProjectMembersTest, ThePhotoRecordSkipsStrangersAndRefusesASizeBeyondItsData) {
  MembersObserver observer;
  auto members = Fetched(observer);
  int16_t anna = 0;
  members->GetUserIdFromLoginName("anna", anna);
  const std::string png = OVCTest::PngBytes(6, 5);
  IO::MemoryOChannel record;
  // The record is a 32-bit count, then for each photo a 16-bit user id, a 32-bit byte size and the
  // image bytes. The reader must step over the bytes of the unknown id 999, or it would look for
  // anna's id in the middle of the image.
  record.Write(uint32_t{2});
  record.Write(int16_t{999});
  record.Write(static_cast<uint32_t>(png.size()));
  record.Write(png.data(), png.size());
  record.Write(anna);
  record.Write(static_cast<uint32_t>(png.size()));
  record.Write(png.data(), png.size());
  record.Flush();
  IO::MemoryIChannel in(record.GetDestination(), record.GetDataSize());
  EXPECT_EQ(members->ReadPhotos(in), 0);
  // The fetched photo was 4 pixels wide, so 6 shows that the record replaced it.
  EXPECT_EQ(members->GetImageFromId(anna).GetWidth(), 6);

  IO::MemoryOChannel forged;
  forged.Write(uint32_t{1});
  forged.Write(anna);
  // Claims 4294967280 bytes, 16 short of 2^32, while only three follow.
  forged.Write(uint32_t{0xFFFFFFF0});
  forged.Write("PNG", 3);
  forged.Flush();
  IO::MemoryIChannel forgedIn(forged.GetDestination(), forged.GetDataSize());
  EXPECT_NE(members->ReadPhotos(forgedIn), 0);
  EXPECT_EQ(members->GetImageFromId(anna).GetWidth(), 6);
}

TEST_F(ProjectMembersTest, ARefusedAttributeEndsTheFetchWithoutAChangeAndLogsIt) {
  MembersObserver observer;
  auto members = Fetched(observer);
  // Capturing starts after the first fetch, so the message found below comes from a later one.
  OVCTest::ScopedLogCapture log;
  world_->Inject(ServerSim::Fault::On("srv1", "GetSessionAttribute").Refuse(19));
  // A refused fetch sends no notice to wait for, so the arrival of the next fetch at this gate
  // marks its end.
  auto barrier = std::make_shared<ServerSim::Gate>();
  world_->Inject(ServerSim::Fault::On("srv1", "GetProjectMembers").OnCall(2).Hold(barrier));
  members->Init();  // ends at the refusal
  members->Init();  // runs behind it and waits at the barrier
  barrier->WaitForArrivals();
  // Delivers any notice already posted; without it the count could still be 1 merely because
  // nothing had been pumped.
  QN::MessageLoop::GetInstance().Pump();
  EXPECT_EQ(observer.changes, 1) << "the refused fetch told nobody";
  EXPECT_TRUE(log.Contains("CLIENT_INTERNAL_ERROR occurred while getting session attribute."));
  EXPECT_TRUE(members->IsMember("anna"));
  barrier->Open();
}

TEST_F(ProjectMembersTest, DestroyingTheListDuringABlockedFetchReturnsAfterItsExecutorEnded) {
  MembersObserver observer;
  auto members = std::make_unique<ProjectMembers>(signalClient_, &manager_);
  members->Attach(observer);
  std::shared_ptr<ServerSim::Gate> gate = world_->Hold("srv1", "GetSessions");
  members->Init();
  // Makes sure the fetch is inside the server call before the list is destroyed.
  gate->WaitForArrivals();
  members.reset();  // cancels the held call
  // The gate is still closed, so the destructor returned because the call was cancelled and not
  // because the server answered.
  EXPECT_FALSE(gate->IsOpen());
  // A notice left in the queue by the destroyed list would be delivered here and counted.
  QN::MessageLoop::GetInstance().Pump();
  EXPECT_EQ(observer.changes, 0);
}

TEST_F(ProjectMembersTest, NoFetchForASecondaryConnectionOrAForcedOfflineClient) {
  manager_.secondary = true;
  {
    MembersObserver observer;
    ProjectMembers members(signalClient_, &manager_);
    members.Init();
  }
  // Cleared so that the forced offline state alone can stop the second list's fetch.
  manager_.secondary = false;
  signalClient_.GetPresenceService().SetState(OVCB::PresenceService::ForcedOffline);
  {
    ProjectMembers members(signalClient_, &manager_);
    members.Init();
  }
  // Read after both lists are destroyed, when no executor of theirs can still be running.
  EXPECT_EQ(world_->CountCalls("srv1", "GetProjectMembers"), 0u);
}

}  // namespace
