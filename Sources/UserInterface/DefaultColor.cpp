/*
 * Picks a palette colour by counting how many users have each one and taking the least used, with
 * the priority breaking ties. The users are read into a local list, then counted, then the counts
 * are scanned, so nothing is kept between calls. The converters map between packed 0xRRGGBB
 * numbers and colours; the count needs ColorFromRGB to compare a user's stored number with the
 * palette.
 */
#include "UserInterface/DefaultColor.hpp"

#include <array>
#include <cstddef>

#include "ManagementCore/ServerConnectionManager.hpp"

namespace OVC::Utilities {

namespace {

using Orvane::Server::ManagementTool::Core::ServerConnectionManager;
using Orvane::Server::ManagementTool::Core::UserRepositoryManager;

struct PaletteEntry {
  Gfx::Color color;
  int16_t priority;  // 1 is preferred most
};

// In the order the choice walks them; a tie in use goes to the lower priority number, not to the earlier row.
constexpr std::array<PaletteEntry, 24> kPalette = {{
    {{99, 0, 30}, 11},    {{0, 36, 85}, 16},   {{0, 123, 196}, 1},    {{230, 87, 20}, 2},    {{191, 46, 123}, 8},
    {{176, 0, 30}, 14},   {{0, 106, 53}, 17},  {{255, 189, 0}, 4},    {{137, 82, 39}, 5},    {{54, 154, 61}, 3},
    {{66, 180, 172}, 7},  {{0, 0, 0}, 24},     {{236, 131, 173}, 10}, {{112, 120, 131}, 15}, {{61, 29, 14}, 20},
    {{211, 152, 21}, 18}, {{56, 23, 90}, 13},  {{98, 156, 51}, 12},   {{255, 242, 0}, 9},    {{200, 141, 172}, 21},
    {{125, 99, 169}, 6},  {{129, 94, 74}, 22}, {{255, 209, 110}, 23}, {{135, 162, 176}, 19},
}};

UserRepositoryManager::List<UserRepositoryManager::User> ReadUsers(
    const QN::CountedPtr<UserRepositoryManager>& manager) {
  UserRepositoryManager::List<UserRepositoryManager::User> users;
  if (!manager.IsNull()) {
    manager->GetUsers(users);
  } else {
    ServerConnectionManager::GetInstance().GetUserManager()->GetUsers(users);
  }
  return users;
}

}  // namespace

Gfx::Color GetDefaultColor(QN::CountedPtr<UserRepositoryManager> manager) {
  std::array<int32_t, kPalette.size()> uses{};
  for (const UserRepositoryManager::User& user : ReadUsers(manager)) {
    const Gfx::Color color = ColorFromRGB(user.GetColor());
    for (size_t i = 0; i < kPalette.size(); ++i) {
      if (kPalette[i].color == color) ++uses[i];
    }
  }
  // With no users every count is 0 and the scan ends at {0, 123, 196}, which has priority 1. Once
  // one user has that colour its count is 1, and {230, 87, 20} with priority 2 wins.
  size_t best = 0;
  for (size_t i = 1; i < kPalette.size(); ++i) {
    if (uses[i] < uses[best] || (uses[i] == uses[best] && kPalette[i].priority < kPalette[best].priority)) best = i;
  }
  return kPalette[best].color;
}

Gfx::Color ColorFromRGB(uint32_t rgb) {
  // Each cast keeps the low 8 bits of its shift, so 0x007BC4 gives (0, 123, 196) and bits above 23
  // are dropped.
  return Gfx::Color(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb));
}

uint32_t RGBFromColor(const Gfx::Color& color) {
  return (static_cast<uint32_t>(color.GetRed()) << 16) | (static_cast<uint32_t>(color.GetGreen()) << 8) |
         color.GetBlue();
}

}  // namespace OVC::Utilities
