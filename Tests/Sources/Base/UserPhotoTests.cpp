/*
 * Checks how a user's photo is fitted into a box of given size, with a placeholder for an empty
 * photo and an optional veil with a badge. The photos are filled with one colour, so single pixels
 * tell where the photo ends and the transparent margin begins. The placeholder and badge come from
 * pictures in the library's module, which the fixture registers and the tests also load directly
 * for comparison.
 */
#include <memory>

#include <gtest/gtest.h>

#include <OVCTest/DialogTest.hpp>
#include <RS/ResourceManager.hpp>
#include <RodEruziri/NativeImage.hpp>

#include "Base/UIUtilities.hpp"

namespace OVC {
namespace {

using RodEruziri::ImageFormat;
using RodEruziri::NativeImage;

const Gfx::Color kPhoto(30, 90, 160);
const Gfx::Color kClear(0, 0, 0, 0);

NativeImage Photo(int width, int height) {
  NativeImage photo = NativeImage::Create(width, height);
  photo.FillRect(0, 0, static_cast<float>(width), static_cast<float>(height), kPhoto);
  return photo;
}

// The library's module holds the placeholder and the badge pictures.
class UserPhotoTest : public OVCTest::DialogTest {
 protected:
  void SetUp() override {
    OVCTest::DialogTest::SetUp();
    library_ = RSAddModule(RSModuleDescription{});
    Inner::SetLibResModule(library_);
    resources_ = std::make_unique<OVCTest::TextResources>(R"(
picture 1001 100 120 "placeholder"
picture 1002 9 9 "badge"
)",
                                                          library_);
  }
  // The pictures go before the module that holds them, and the module is unset as the library's
  // before it is removed.
  void TearDown() override {
    resources_.reset();
    Inner::SetLibResModule(0);
    RSRemoveModule(library_);
    OVCTest::DialogTest::TearDown();
  }
  NativeImage Picture(VX::ResourceId id) { return NativeImage::FromResource(library_, id, ImageFormat::PNG); }

  int64_t library_ = 0;
  std::unique_ptr<OVCTest::TextResources> resources_;
};

struct Probe {
  int x;
  int y;
  Gfx::Color color;
};

struct FitCase {
  const char* name;
  int photoWidth;
  int photoHeight;
  std::vector<Probe> probes;
};

// Scaled by the smaller scale and centred along the other direction, on a transparent canvas.
TEST_F(UserPhotoTest, APhotoIsFittedByTheSmallerScaleAndCentred) {
  // For 200 by 100 the scales are 0.5 and 1; the smaller gives 100 by 50, and (100 - 50) / 2 = 25
  // leaves the photo in rows 25 to 74. The probes sit on both sides of these edges. The 40 by 40
  // photo is enlarged by 2.5.
  const std::vector<FitCase> cases = {
      {"twice as wide: y offset 25",
       200,
       100,
       {{50, 24, kClear}, {50, 25, kPhoto}, {0, 50, kPhoto}, {99, 50, kPhoto}, {50, 74, kPhoto}, {50, 75, kClear}}},
      {"twice as high: x offset 25",
       100,
       200,
       {{24, 50, kClear}, {25, 50, kPhoto}, {50, 0, kPhoto}, {74, 99, kPhoto}, {75, 50, kClear}}},
      {"square: fills the box", 40, 40, {{0, 0, kPhoto}, {99, 99, kPhoto}}},
  };
  for (const FitCase& row : cases) {
    SCOPED_TRACE(row.name);
    const NativeImage fitted = GetUserPhoto(Photo(row.photoWidth, row.photoHeight), 100, 100, false, false);
    ASSERT_EQ(fitted.GetWidth(), 100);
    ASSERT_EQ(fitted.GetHeight(), 100);
    for (const Probe& probe : row.probes) {
      SCOPED_TRACE(std::to_string(probe.x) + ", " + std::to_string(probe.y));
      EXPECT_EQ(fitted.GetPixel(probe.x, probe.y), probe.color);
    }
  }
}

TEST_F(UserPhotoTest, AnEmptyPhotoGivesThePlaceholderOnlyWhenAskedFor) {
  EXPECT_TRUE(GetUserPhoto(NativeImage(), 28, 37, false, false).IsEmpty());
  const NativeImage placeholder = Picture(1001);
  // The placeholder is 100 by 120, so 50 by 60 is exactly half of it and leaves no margins.
  const NativeImage fitted = GetUserPhoto(NativeImage(), 50, 60, true, false);
  ASSERT_EQ(fitted.GetWidth(), 50);
  ASSERT_EQ(fitted.GetHeight(), 60);
  for (const auto& [x, y] : {std::pair{10, 10}, std::pair{25, 30}, std::pair{40, 55}}) {
    SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
    // At half size the centre of target pixel x lies at 2 * (x + 0.5) = 2x + 1 in the source, so
    // pixel 10, 10 is compared with 21, 21.
    EXPECT_EQ(fitted.GetPixel(x, y), placeholder.GetPixel(2 * x + 1, 2 * y + 1));
  }
}

// The veil covers the drawn photo (not the transparent margins) with white at alpha 180, and the badge sits
// unscaled in the photo's bottom-right corner.
TEST_F(UserPhotoTest, TheVeilCoversThePhotoAndTheBadgeSitsInItsCorner) {
  const NativeImage fitted = GetUserPhoto(Photo(200, 100), 100, 100, false, true);
  // White at alpha 180 leaves the photo a weight of 255 - 180 = 75, and adding 127 rounds the
  // division. Red 30 becomes (2250 + 45900 + 127) / 255 = 189.
  const auto veiled = [](uint8_t channel) { return static_cast<uint8_t>((channel * 75 + 255 * 180 + 127) / 255); };
  const Gfx::Color veiledPhoto(veiled(kPhoto.GetRed()), veiled(kPhoto.GetGreen()), veiled(kPhoto.GetBlue()));
  // The photo again covers rows 25 to 74. The probe at 90, 65 lies just outside the badge's corner
  // at 91, 66, and the last two lie in the margins.
  for (const Probe& probe : {Probe{50, 40, veiledPhoto}, Probe{0, 25, veiledPhoto}, Probe{90, 65, veiledPhoto},
                             Probe{50, 10, kClear}, Probe{50, 80, kClear}}) {
    SCOPED_TRACE(std::to_string(probe.x) + ", " + std::to_string(probe.y));
    const Gfx::Color actual = fitted.GetPixel(probe.x, probe.y);
    // Blending may round differently by one step per colour channel, but alpha must match exactly.
    EXPECT_NEAR(actual.GetRed(), probe.color.GetRed(), 1);
    EXPECT_NEAR(actual.GetGreen(), probe.color.GetGreen(), 1);
    EXPECT_NEAR(actual.GetBlue(), probe.color.GetBlue(), 1);
    EXPECT_EQ(actual.GetAlpha(), probe.color.GetAlpha());
  }
  const NativeImage badge = Picture(1002);
  ASSERT_EQ(badge.GetWidth(), 9);
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 9; ++x) {
      SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
      // The badge ends with the photo and not with the canvas: 100 - 9 = 91 across and 75 - 9 = 66
      // down.
      EXPECT_EQ(fitted.GetPixel(91 + x, 66 + y), badge.GetPixel(x, y));
    }
  }
}

}  // namespace
}  // namespace OVC
