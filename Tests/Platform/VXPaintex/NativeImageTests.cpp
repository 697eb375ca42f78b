/*
 * Checks NativeImage with small pictures whose pixels are known in advance. FourQuarters gives
 * each corner its own colour, so a swapped axis or channel shows up, and ExpectClose compares
 * pixels where compression or blending may round. The tests take pictures through encoding,
 * decoding, scaling, copying, drawing and filling, and feed the decoder bytes it has to refuse.
 * Bad data, bad sizes and an unknown resource id are all expected to give an empty picture. The
 * last test reads pictures described in resource text through a fixture of its own.
 */
#include <cstdlib>
#include <string>
#include <vector>

#include <cairo.h>
#include <gtest/gtest.h>

#include <OVCTest/DialogTest.hpp>
#include <RodEruziri/NativeImage.hpp>
#include <VX/Icon.hpp>

namespace {

using RodEruziri::ImageFormat;
using RodEruziri::ImagePlacement;
using RodEruziri::NativeImage;

const Gfx::Color kQuarterRed(220, 30, 30);
const Gfx::Color kQuarterGreen(30, 200, 60);
const Gfx::Color kQuarterBlue(40, 60, 210);
const Gfx::Color kQuarterYellow(240, 220, 20);

// 40 x 30 in four coloured quarters.
NativeImage FourQuarters() {
  // FillRect takes left, top, right and bottom, with the right and bottom edges outside the filled
  // area, so the quarters meet at x 20 and y 15 without overlapping.
  NativeImage image = NativeImage::Create(40, 30);
  image.FillRect(0, 0, 20, 15, kQuarterRed);
  image.FillRect(20, 0, 40, 15, kQuarterGreen);
  image.FillRect(0, 15, 20, 30, kQuarterBlue);
  image.FillRect(20, 15, 40, 30, kQuarterYellow);
  return image;
}

// Compares channel by channel, alpha included: each channel may be off by the tolerance on its
// own, and 0 demands an exact match.
void ExpectClose(const Gfx::Color& actual, const Gfx::Color& expected, int tolerance) {
  EXPECT_NEAR(actual.GetRed(), expected.GetRed(), tolerance);
  EXPECT_NEAR(actual.GetGreen(), expected.GetGreen(), tolerance);
  EXPECT_NEAR(actual.GetBlue(), expected.GetBlue(), tolerance);
  EXPECT_NEAR(actual.GetAlpha(), expected.GetAlpha(), tolerance);
}

struct RoundTrip {
  const char* name;
  ImageFormat format;
  // Largest difference allowed per channel: 0 for PNG, which is lossless, and 12 for JPEG, whose
  // compression alters colours.
  int tolerance;
};

TEST(NativeImageTest, PngAndJpegRoundTripWithTheirSizeAndColours) {
  const NativeImage original = FourQuarters();
  for (const RoundTrip& row : {RoundTrip{"PNG", ImageFormat::PNG, 0}, RoundTrip{"JPEG", ImageFormat::JPEG, 12}}) {
    SCOPED_TRACE(row.name);
    const std::vector<uint8_t> bytes = original.Encode(row.format);
    ASSERT_FALSE(bytes.empty());
    const NativeImage decoded = NativeImage::Decode(bytes, row.format);
    ASSERT_EQ(decoded.GetWidth(), 40);
    ASSERT_EQ(decoded.GetHeight(), 30);
    // The middle of each quarter, away from JPEG's blurred edges.
    ExpectClose(decoded.GetPixel(10, 7), kQuarterRed, row.tolerance);
    ExpectClose(decoded.GetPixel(30, 7), kQuarterGreen, row.tolerance);
    ExpectClose(decoded.GetPixel(10, 22), kQuarterBlue, row.tolerance);
    ExpectClose(decoded.GetPixel(30, 22), kQuarterYellow, row.tolerance);
  }
}

TEST(NativeImageTest, EncodingOneIsPngAndKeepsEveryPixelWithItsAlpha) {
  // Opaque, half transparent and transparent parts.
  NativeImage veiled = NativeImage::Create(40, 30);
  // The red covers x 0 to 29 at full height and the veil x 20 to 39 from y 10 down. Where they
  // overlap the result is opaque, right of the red the veil keeps its alpha of 180, and the corner
  // from (30, 0) to (39, 9) stays transparent.
  veiled.FillRect(0, 0, 30, 30, kQuarterRed);
  veiled.FillRect(20, 10, 40, 30, Gfx::Color(255, 255, 255, 180));
  // The cast pins the number behind the format: callers that pass a plain 1 must get PNG, so
  // reordering the enum would fail here.
  const std::vector<uint8_t> bytes = veiled.Encode(static_cast<ImageFormat>(1));
  // Guards the iterator arithmetic on the next line, which would run past the end of a shorter
  // result.
  ASSERT_GE(bytes.size(), 8u);
  // A PNG signature starts with a non-text byte, so the letters sit at offsets 1 to 3.
  EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");
  // A file chooser hands every file over as JPEG: the data's own signature still decides.
  for (ImageFormat expected : {ImageFormat::PNG, ImageFormat::JPEG}) {
    SCOPED_TRACE(static_cast<int>(expected));
    const NativeImage decoded = NativeImage::Decode(bytes, expected);
    ASSERT_EQ(decoded.GetWidth(), 40);
    // Every third row and column gives 10 x 14 samples, enough to reach all the differently
    // covered parts. One step per channel is allowed for rounding.
    for (int y = 0; y < 30; y += 3) {
      for (int x = 0; x < 40; x += 3) {
        ExpectClose(decoded.GetPixel(x, y), veiled.GetPixel(x, y), 1);
      }
    }
  }
}

// A well-formed PNG one pixel high and 16400 wide: small as a file, past the widest picture that is made.
std::vector<uint8_t> TooWidePng() {
  // One pixel past the limit would do; the 16 extra leave no doubt about which side of it the
  // width lies on.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, NativeImage::kMaxSide + 16, 1);
  std::vector<uint8_t> bytes;
  // Cairo hands the file over in pieces, so each call appends. The callback has to be a plain C
  // function pointer, which only a lambda without captures converts to; the vector therefore
  // travels through the closure argument.
  cairo_surface_write_to_png_stream(
      surface,
      [](void* closure, const unsigned char* data, unsigned int length) {
        auto* out = static_cast<std::vector<uint8_t>*>(closure);
        out->insert(out->end(), data, data + length);
        // Any other status would make cairo stop writing and leave the file incomplete.
        return CAIRO_STATUS_SUCCESS;
      },
      &bytes);
  cairo_surface_destroy(surface);
  return bytes;
}

// Bytes that are not a whole picture, or claim one too large to make, give an empty picture without
// allocating for the claimed size.
TEST(NativeImageTest, DamagedTruncatedAndOversizedDataGiveAnEmptyPicture) {
  const std::vector<uint8_t> png = FourQuarters().Encode(ImageFormat::PNG);
  const std::vector<uint8_t> jpeg = FourQuarters().Encode(ImageFormat::JPEG);
  std::vector<uint8_t> hugePng = png;
  // The width is a big-endian number at offsets 16 to 19, after the 8-byte signature and the
  // chunk's length and type. Width 40 is 00 00 00 28, which becomes 00 FF 00 28, or 16711720. The
  // chunk's checksum stays as it was and no longer matches, while TooWidePng supplies an oversized
  // picture whose checksums do.
  hugePng[16] = 0x00;  // IHDR width 0x00FF00.. pixels wide
  hugePng[17] = 0xFF;
  std::vector<uint8_t> hugeJpeg = jpeg;
  // Adding 8 to the index, instead of subtracting it from the unsigned size, keeps the bound right
  // even for very short data; offset 8 is the last byte of the width.
  for (size_t i = 0; i + 8 < hugeJpeg.size(); ++i) {
    if (hugeJpeg[i] == 0xFF && hugeJpeg[i + 1] == 0xC0) {  // start of frame: height and width follow
      // After the marker come two length bytes and one for the precision, then height and width
      // with the high byte first. Height 30 (00 1E) turns into EA 1E, or 59934, and width 40 into
      // 59944.
      hugeJpeg[i + 5] = 0xEA;
      hugeJpeg[i + 7] = 0xEA;
      break;
    }
  }
  std::vector<uint8_t> damagedPng = png;
  // Leaves the signature and the header chunk, which end at byte 33, and the 12-byte end chunk
  // intact, so the file still looks like a PNG from both ends and only its middle is wrong.
  for (size_t i = 40; i < damagedPng.size() - 12; ++i) damagedPng[i] ^= 0x5A;
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  // The cuts fall at different depths: 30 bytes end inside the PNG's header chunk, with its size
  // already readable, while the JPEG short of 12 bytes has lost only its tail. A partly decoded
  // picture must not come back for any of them.
  const std::vector<Case> cases = {
      {"nothing", {}},
      {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
      {"half a PNG", std::vector<uint8_t>(png.begin(), png.begin() + static_cast<long>(png.size() / 2))},
      {"a PNG with damaged data", damagedPng},
      {"a PNG header only", std::vector<uint8_t>(png.begin(), png.begin() + 30)},
      {"a JPEG header only", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 20)},
      {"half a JPEG", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 2))},
      {"a JPEG without its last bytes", std::vector<uint8_t>(jpeg.begin(), jpeg.end() - 12)},
      {"a PNG claiming 16 million pixels a side", hugePng},
      {"a whole PNG 16400 pixels wide", TooWidePng()},
      {"a JPEG claiming 60000 pixels a side", hugeJpeg},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // The expected format must make no difference to a refusal, so each case runs with both.
    for (ImageFormat format : {ImageFormat::PNG, ImageFormat::JPEG}) {
      const NativeImage decoded = NativeImage::Decode(row.bytes, format);
      EXPECT_TRUE(decoded.IsEmpty());
      EXPECT_EQ(decoded.GetWidth(), 0);
    }
  }
}

// A caller's lower limit refuses what the drawing library's own limit would take, in both formats.
TEST(NativeImageTest, ACallersPixelLimitRefusesLargerPictures) {
  for (ImageFormat format : {ImageFormat::PNG, ImageFormat::JPEG}) {
    SCOPED_TRACE(static_cast<int>(format));
    const std::vector<uint8_t> bytes = FourQuarters().Encode(format);
    // The limit counts pixels, not bytes or sides, and is inclusive: 40 x 30 is 1200, which a
    // limit of 1200 admits and 1199 refuses.
    EXPECT_FALSE(NativeImage::Decode(bytes.data(), bytes.size(), format, 40 * 30).IsEmpty()) << "just fits";
    EXPECT_TRUE(NativeImage::Decode(bytes.data(), bytes.size(), format, 40 * 30 - 1).IsEmpty());
  }
}

TEST(NativeImageTest, ScaledToFitKeepsTheProportionsAndTheColours) {
  struct Case {
    int maxSide;
    int width;
    int height;
  };
  // The longer side is brought down to the limit: 40 to 20 halves 30 to 15. A limit of 100 does
  // not enlarge the picture, and at 1 the height would be 0.75 but still comes out as 1, so no
  // side vanishes.
  for (const Case& row : std::vector<Case>{{20, 20, 15}, {40, 40, 30}, {100, 40, 30}, {1, 1, 1}}) {
    SCOPED_TRACE(row.maxSide);
    const NativeImage scaled = FourQuarters().ScaledToFit(row.maxSide);
    EXPECT_EQ(scaled.GetWidth(), row.width);
    EXPECT_EQ(scaled.GetHeight(), row.height);
  }
  const NativeImage half = FourQuarters().ScaledToFit(20);
  // Both samples lie well off the seams, now at x 10 and y 7.5, where scaling mixes neighbouring
  // colours.
  ExpectClose(half.GetPixel(2, 2), kQuarterRed, 8);
  ExpectClose(half.GetPixel(17, 12), kQuarterYellow, 8);
  EXPECT_TRUE(NativeImage().ScaledToFit(10).IsEmpty());
}

TEST(NativeImageTest, ANewPictureIsTransparentAndAnEmptyOneStaysEmpty) {
  const NativeImage picture = NativeImage::Create(3, 2);
  EXPECT_EQ(picture.GetWidth(), 3);
  EXPECT_EQ(picture.GetHeight(), 2);
  EXPECT_EQ(picture.GetPixel(2, 1), Gfx::Color(0, 0, 0, 0));
  // A zero side, a negative side, a side beyond kMaxSide, and 9000 x 9000, where each side is
  // allowed but the 81 million pixels together are not.
  for (const auto& [width, height] : {std::pair{0, 5}, std::pair{5, -1}, std::pair{20000, 2}, std::pair{9000, 9000}}) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    EXPECT_TRUE(NativeImage::Create(width, height).IsEmpty());
  }
  // Drawing and filling must do nothing here: neither may give the empty picture a size or pixels.
  NativeImage empty;
  empty.DrawImage(picture, ImagePlacement());
  empty.FillRect(0, 0, 5, 5, kQuarterRed);
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_TRUE(empty.Encode(ImageFormat::PNG).empty());
}

TEST(NativeImageTest, ACopyIsAPictureOfItsOwn) {
  const NativeImage original = FourQuarters();
  NativeImage copy = original;
  // Painting over the whole copy would show in the original if the two shared their pixels.
  copy.FillRect(0, 0, 40, 30, kQuarterBlue);
  EXPECT_EQ(original.GetPixel(10, 7), kQuarterRed);
  EXPECT_EQ(copy.GetPixel(10, 7), kQuarterBlue);
}

TEST(NativeImageTest, DrawsScaledTurnedAndWithOpacity) {
  NativeImage red = NativeImage::Create(2, 2);
  red.FillRect(0, 0, 2, 2, kQuarterRed);
  {
    SCOPED_TRACE("scaled by 3 at (2, 2)");
    NativeImage canvas = NativeImage::Create(12, 12);
    // Two source pixels times 3 cover 2 to 7 on both axes, so (7, 7) is the last painted pixel and
    // (8, 8) the first untouched one.
    canvas.DrawImage(red, ImagePlacement{.x = 2, .y = 2, .scaleX = 3, .scaleY = 3, .filter = 0});
    EXPECT_EQ(canvas.GetPixel(2, 2), kQuarterRed);
    EXPECT_EQ(canvas.GetPixel(7, 7), kQuarterRed);
    EXPECT_EQ(canvas.GetPixel(8, 8).GetAlpha(), 0);
    EXPECT_EQ(canvas.GetPixel(1, 1).GetAlpha(), 0);
  }
  {
    SCOPED_TRACE("a 4 x 2 bar turned a quarter clockwise around (6, 0)");
    NativeImage bar = NativeImage::Create(4, 2);
    bar.FillRect(0, 0, 4, 2, kQuarterGreen);
    NativeImage canvas = NativeImage::Create(10, 10);
    // The angle is in radians, a quarter turn. With y pointing down, a point (x, y) of the bar
    // lands at (6 - y, x), which takes its 4 x 2 area to x 4 to 6 and y 0 to 4.
    canvas.DrawImage(bar, ImagePlacement{.x = 6, .y = 0, .rotation = 1.5707964f, .filter = 0});
    // Now two wide (x 4 to 6) and four high (y 0 to 4).
    EXPECT_EQ(canvas.GetPixel(4, 3), kQuarterGreen);
    EXPECT_EQ(canvas.GetPixel(5, 0), kQuarterGreen);
    EXPECT_EQ(canvas.GetPixel(7, 1).GetAlpha(), 0);
    EXPECT_EQ(canvas.GetPixel(5, 5).GetAlpha(), 0);
  }
  {
    SCOPED_TRACE("opacity 0.5 over white");
    NativeImage canvas = NativeImage::Create(4, 4);
    canvas.FillRect(0, 0, 4, 4, Gfx::Color(255, 255, 255));
    canvas.DrawImage(red, ImagePlacement{.opacity = 0.5f});
    // Halfway between red and white: (220 + 255) / 2 is 237.5 and (30 + 255) / 2 is 142.5, rounded
    // up here, with the tolerance taking either rounding.
    ExpectClose(canvas.GetPixel(1, 1), Gfx::Color(238, 143, 143), 2);
    EXPECT_EQ(canvas.GetPixel(3, 3), Gfx::Color(255, 255, 255));
  }
}

TEST(NativeImageTest, FillsARectangleBlendedByItsAlpha) {
  NativeImage canvas = NativeImage::Create(10, 10);
  canvas.FillRect(0, 0, 10, 10, Gfx::Color(0, 0, 0));
  canvas.FillRect(2, 2, 6, 6, Gfx::Color(255, 255, 255, 180));
  // White at alpha 180 over black gives 255 * 180 / 255 = 180 per channel, and the canvas stays
  // opaque.
  ExpectClose(canvas.GetPixel(2, 2), Gfx::Color(180, 180, 180), 1);
  ExpectClose(canvas.GetPixel(5, 5), Gfx::Color(180, 180, 180), 1);
  // The right and bottom edges at 6 are not filled, so (5, 5) above is the last blended pixel.
  EXPECT_EQ(canvas.GetPixel(6, 6), Gfx::Color(0, 0, 0));
  EXPECT_EQ(canvas.GetPixel(1, 2), Gfx::Color(0, 0, 0));
}

// DATA pictures carry only an id and a size: each is read as its own generated stand-in.
class ResourcePictureTest : public OVCTest::DialogTest {};

TEST_F(ResourcePictureTest, ADataPictureReadsAsAStandInOfItsSizeThatTellsItApart) {
  OVCTest::TextResources resources(R"(
picture 1001 100 120 "placeholder"
picture 1002 9 9 "badge"
picture 1003 100 120 "another of the same size"
)");
  const NativeImage placeholder = NativeImage::FromResource(resources.GetModule(), 1001, ImageFormat::PNG);
  const NativeImage badge = NativeImage::FromResource(resources.GetModule(), 1002, ImageFormat::PNG);
  const NativeImage other = NativeImage::FromResource(resources.GetModule(), 1003, ImageFormat::PNG);
  EXPECT_EQ(placeholder.GetWidth(), 100);
  EXPECT_EQ(placeholder.GetHeight(), 120);
  EXPECT_EQ(badge.GetWidth(), 9);
  EXPECT_EQ(badge.GetHeight(), 9);
  EXPECT_EQ(placeholder.GetPixel(50, 60).GetAlpha(), 255);
  // Counts over a grid of 30 rows by 25 columns, 750 samples. Two pictures of equal size must
  // differ in more than 100 of them, so a stray mark would not be enough to tell them apart.
  int differing = 0;
  for (int y = 0; y < 120; y += 4) {
    for (int x = 0; x < 100; x += 4) differing += placeholder.GetPixel(x, y) == other.GetPixel(x, y) ? 0 : 1;
  }
  EXPECT_GT(differing, 100);
  const NativeImage again = NativeImage::FromResource(VX::ActiveResModule, 1001, ImageFormat::PNG);
  EXPECT_EQ(again.GetPixel(50, 60), placeholder.GetPixel(50, 60));
  // No picture 1004 is described above.
  EXPECT_TRUE(NativeImage::FromResource(resources.GetModule(), 1004, ImageFormat::PNG).IsEmpty());
}

}  // namespace
