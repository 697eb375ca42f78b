#include <filesystem>
#include <fstream>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <IO/FileSystem.hpp>
#include <OVCTest/TempFolder.hpp>
#include <RodEruziri/NativeContext.hpp>
#include <RodEruziri/NativeImage.hpp>

#include "Monitoring/Gauge.hpp"

namespace {

using RodEruziri::NativeImage;

const Gfx::Color kDialColor(0, 160, 0);
const Gfx::Color kPointerColor(255, 0, 0);

void WriteBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> PlainPicture(int width, int height, const Gfx::Color& color) {
  NativeImage picture = NativeImage::Create(width, height);
  picture.FillRect(0, 0, static_cast<float>(width), static_cast<float>(height), color);
  return picture.Encode(RodEruziri::ImageFormat::PNG);
}

// Special folder 3 under a temporary root, with the pictures a test writes there: a plain green dial of
// 100 x 50 and a plain red half pointer of 20 x 2.
class GaugeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    IO::fileSystem.SetSpecialLocationRoot(IO::LocationFromPath(QN::UniString(root_.Path().string())));
    std::filesystem::create_directories(Folder());
  }
  void TearDown() override { IO::fileSystem.SetSpecialLocationRoot(IO::Location()); }

  std::filesystem::path Folder() const { return root_.Path() / "Application"; }
  void WriteDial() const { WriteBytes(Folder() / "gauge.png", PlainPicture(100, 50, kDialColor)); }
  void WritePointer() const { WriteBytes(Folder() / "gaugepntr.png", PlainPicture(20, 2, kPointerColor)); }

  static NativeImage Drawn(const Gauge& gauge, float angle) {
    NativeImage picture = NativeImage::Create(200, 100);
    RodEruziri::NativeContext context(picture);
    gauge.Draw(context, 0, 0, angle);
    return picture;
  }

  OVCTest::TempFolder root_;
};

struct Probe {
  int x;
  int y;
  Gfx::Color color;
};

void ExpectColors(const NativeImage& picture, const std::vector<Probe>& probes) {
  for (const Probe& p : probes) {
    SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.y));
    EXPECT_EQ(picture.GetPixel(p.x, p.y), p.color);
  }
}

// A 200 x 100 gauge scales the 50-pixel dial by 2; the pointer, 40 x 4 at that scale and mirrored, turns
// about the centre (100, 50): to the right at angle 0, upward at pi / 2.
TEST_F(GaugeTest, TheDialFillsTheGaugeAndThePointerTurnsAboutTheCentre) {
  WriteDial();
  WritePointer();
  const Gauge gauge(200, 100);
  EXPECT_EQ(gauge.GetScale(), 2.0f);
  ExpectColors(Drawn(gauge, 0), {{10, 10, kDialColor},
                                 {190, 90, kDialColor},
                                 {120, 52, kPointerColor},
                                 {120, 47, kPointerColor},
                                 {145, 52, kDialColor},
                                 {80, 52, kDialColor},
                                 {102, 30, kDialColor}});
  ExpectColors(Drawn(gauge, std::numbers::pi_v<float> / 2),
               {{102, 30, kPointerColor}, {97, 30, kPointerColor}, {102, 70, kDialColor}, {120, 52, kDialColor}});
}

// A copy draws the same picture with pictures of its own.
TEST_F(GaugeTest, ACopyDrawsTheSame) {
  WriteDial();
  WritePointer();
  std::optional<Gauge> original(std::in_place, 200, 100);
  const Gauge copy = *original;
  const NativeImage expected = Drawn(*original, 1);
  original.reset();
  const NativeImage picture = Drawn(copy, 1);
  for (int x = 0; x < 200; x += 9) {
    for (int y = 0; y < 100; y += 7) ASSERT_EQ(picture.GetPixel(x, y), expected.GetPixel(x, y)) << x << ", " << y;
  }
}

// Without a dial picture (missing or not a picture) the scale stays 1: the pointer keeps its natural size.
TEST_F(GaugeTest, WithoutADialThePointerKeepsItsNaturalSize) {
  for (const bool damaged : {false, true}) {
    SCOPED_TRACE(damaged ? "damaged dial" : "missing dial");
    if (damaged) WriteBytes(Folder() / "gauge.png", {0x89, 'P', 'N', 'G', 1, 2, 3});
    WritePointer();
    const Gauge gauge(200, 100);
    EXPECT_EQ(gauge.GetScale(), 1.0f);
    ExpectColors(Drawn(gauge, 0), {{110, 50, kPointerColor},
                                   {110, 49, kPointerColor},
                                   {125, 50, Gfx::Color(0, 0, 0, 0)},
                                   {10, 10, Gfx::Color(0, 0, 0, 0)}});
  }
}

// The project's own pictures lie beside the program, the application folder when no test root is set.
TEST(GaugePicturesTest, TheProjectsPicturesLieBesideTheProgram) {
  const Gauge gauge(160, 80);
  EXPECT_EQ(gauge.GetScale(), 0.5f);
  NativeImage picture = NativeImage::Create(160, 80);
  RodEruziri::NativeContext context(picture);
  gauge.Draw(context, 0, 0, 0);
  EXPECT_EQ(picture.GetPixel(80, 20).GetAlpha(), 255);
}

}  // namespace
