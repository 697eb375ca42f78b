/*
 * Checks how a default colour is chosen for a user: the palette colour that the server's users
 * have least often, and among equals the one with the lowest priority number. Each test builds a
 * simulated server whose users have known colours, opens it as the session and compares the choice
 * with the palette table. Passing a null manager asks that session, while a given manager is asked
 * in its place.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <QN/Exceptions.hpp>
#include <ServerSim/Fault.hpp>
#include <VX/Testing/Driver.hpp>

#include "ManagementCore/UserRepositoryManager.hpp"
#include "ManagementWorldTest.hpp"
#include "UserInterface/DefaultColor.hpp"

namespace {

using Orvane::Server::ManagementTool::Core::UserRepositoryManager;
using OVC::Utilities::GetDefaultColor;

// The palette by priority number (index 0 unused), as 0xRRGGBB.
const std::vector<uint32_t> kByPriority = {0,        0x007BC4, 0xE65714, 0x369A3D, 0xFFBD00, 0x895227, 0x7D63A9,
                                           0x42B4AC, 0xBF2E7B, 0xFFF200, 0xEC83AD, 0x63001E, 0x629C33, 0x38175A,
                                           0xB0001E, 0x707883, 0x002455, 0x006A35, 0xD39815, 0x87A2B0, 0x3D1D0E,
                                           0xC88DAC, 0x815E4A, 0xFFD16E, 0x000000};

// Starts at 1 because index 0 of the table is only a filler. AllBut({}) gives all 24 colours,
// AllBut({5, 9}) gives 22.
std::vector<uint32_t> AllBut(std::initializer_list<int> priorities) {
  std::vector<uint32_t> colors;
  for (int p = 1; p <= 24; ++p) {
    if (std::find(priorities.begin(), priorities.end(), p) == priorities.end()) colors.push_back(kByPriority[p]);
  }
  return colors;
}

// srv1 with the administrator anna, whose colour lies off the palette, and one user per colour given.
std::shared_ptr<ServerSim::World> ServerWithColors(const std::vector<uint32_t>& colors) {
  // Color applies to the user named just before it. Anna's 0x010203 is not in the palette, so she
  // does not disturb the counts the cases rely on.
  ServerSim::World::Builder builder;
  builder.Server("srv1", 5678).Module(14).User("anna", "pw").Administrator().Color(0x010203);
  for (size_t i = 0; i < colors.size(); ++i)
    builder.User(QN::UniString(("user" + std::to_string(i)).c_str()), "x").Color(colors[i]);
  return builder.Build();
}

class DefaultColorTest : public OVCTest::ManagementWorldTest {};

TEST_F(DefaultColorTest, TheLeastUsedPaletteColourWinsAndTiesGoToTheLowerPriorityNumber) {
  struct Case {
    const char* name;
    std::vector<uint32_t> colors;
    uint32_t expected;
  };
  // Priority 1 is now used twice and the others once, so the lowest count is shared by 2 to 24 and
  // priority 2, 0xE65714, wins.
  std::vector<uint32_t> priorityOneTwice = AllBut({});
  priorityOneTwice.push_back(kByPriority[1]);
  std::vector<uint32_t> offPalette = AllBut({});
  // 0x007BC5 is one off priority 1. If near colours counted, priority 1 would be used twice and
  // the choice would move to 0xE65714; only exact matches count.
  for (uint32_t off : {0x007BC5u, 0xFFFFFFu, 0x123456u}) offPalette.push_back(off);
  const std::vector<Case> cases = {
      {"no users", {}, 0x007BC4},
      {"every colour once", AllBut({}), 0x007BC4},
      {"priority 1 twice, the others once", priorityOneTwice, 0xE65714},
      {"all but priorities 5 and 9", AllBut({5, 9}), 0x895227},
      {"off-palette colours besides every colour once", offPalette, 0x007BC4},
      {"only priority 1 used", {kByPriority[1]}, 0xE65714},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(ServerWithColors(c.colors));
    const Gfx::Color chosen = GetDefaultColor(nullptr);
    EXPECT_EQ(OVC::Utilities::RGBFromColor(chosen), c.expected);
    EXPECT_EQ(chosen.GetAlpha(), 255);
  }
}

TEST_F(DefaultColorTest, AGivenManagerIsAskedInsteadOfTheThreadsSession) {
  Open(ServerSim::World::Builder()
           .Server("srv1", 5678)
           .Module(14)
           .User("anna", "pw")
           .Administrator()
           .Color(kByPriority[1])
           .Server("srv2", 6000)
           .Module(14)
           .User("anna", "pw")
           .Administrator()
           .Color(kByPriority[2])
           .Build());
  auto manager = QN::MakeCounted<UserRepositoryManager>();
  // The manager is connected to srv2 while the session stays on srv1. Each server uses a different
  // one of the first two priorities, so the two answers show which server was asked.
  ASSERT_TRUE(manager->SetConnection("srv2", 6001, "anna", "pw", false));
  EXPECT_EQ(OVC::Utilities::RGBFromColor(GetDefaultColor(manager)), kByPriority[1]) << "srv2 has priority 2 in use";
  EXPECT_EQ(OVC::Utilities::RGBFromColor(GetDefaultColor(nullptr)), kByPriority[2]) << "srv1 has priority 1 in use";
}

TEST_F(DefaultColorTest, AFailedReadChoosesAsIfTheServerHadNoUsers) {
  // Priority 1 is in use, so a successful read would give 0xE65714. Getting priority 1 instead
  // shows that the failure was treated as an empty list of users, after an alert.
  Open(ServerWithColors({kByPriority[1]}));
  World().Inject(ServerSim::Fault::On("srv1", "UserRepository.GetUsers").Fail(ServerSim::FailureKind::ConnectionLost));
  VX::Testing::ExpectAlert(32013, 2);
  EXPECT_EQ(OVC::Utilities::RGBFromColor(GetDefaultColor(nullptr)), 0x007BC4u);
}

// 0x89, 0x52 and 0x27 are 137, 82 and 39. A record colour has no alpha: converting to Gfx::Color
// makes it opaque, and converting back drops the 10.
TEST_F(DefaultColorTest, RecordColoursConvertBothWays) {
  EXPECT_EQ(OVC::Utilities::ColorFromRGB(0x895227), Gfx::Color(137, 82, 39, 255));
  EXPECT_EQ(OVC::Utilities::RGBFromColor(Gfx::Color(137, 82, 39, 10)), 0x895227u);
}

}  // namespace
