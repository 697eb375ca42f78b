/*
 * Renders alert records to pictures and checks the result through single pixels and the picture's
 * size. The pixel checks tell a pressed button from a plain one by its face colour, at points
 * measured from the lower right corner.
 */
#include <gtest/gtest.h>

#include <RodEruziri/AlertPicture.hpp>

namespace {

using RodEruziri::NativeImage;
using RodEruziri::RenderAlert;

const Gfx::Color kPressed(51, 153, 255);
const Gfx::Color kButtonFace(225, 225, 225);

// The answer is the number of the button that was chosen, counted from 1; 0 presses none.
VX::AlertRecord TwoButtonAlert(short answer) {
  VX::AlertRecord alert;
  alert.source = VX::AlertSource::Resource;
  alert.id = 32013;
  alert.kind = VX::AlertKind::Warning;
  alert.message = "Cannot connect to Server.";
  alert.buttons = {"Try again", "Cancel", ""};
  alert.answer = answer;
  return alert;
}

// A point inside the button `fromRight` (0: the rightmost, the first button) of a two-button alert picture,
// clear of its text.
Gfx::Color ButtonFace(const NativeImage& picture, int fromRight) {
  // Counting from the right and bottom edges keeps the point valid when the texts above make the
  // picture taller. It lies 16 pixels from the right edge for the first button, 16 + 98 = 114 for
  // the second, and 15 above the bottom for both.
  return picture.GetPixel(picture.GetWidth() - 12 - 4 - fromRight * (90 + 8), picture.GetHeight() - 12 - 3);
}

TEST(AlertPicture, TheAnsweredButtonIsDrawnPressedAndTheFirstButtonStandsRightmost) {
  struct Case {
    short answer;
    Gfx::Color first;
    Gfx::Color second;
  };
  for (const Case& c :
       {Case{1, kPressed, kButtonFace}, Case{2, kButtonFace, kPressed}, Case{0, kButtonFace, kButtonFace}}) {
    SCOPED_TRACE(c.answer);
    const NativeImage picture = RenderAlert(TwoButtonAlert(c.answer));
    EXPECT_EQ(ButtonFace(picture, 0), c.first);
    EXPECT_EQ(ButtonFace(picture, 1), c.second);
  }
}

TEST(AlertPicture, ALongDetailIsWrappedAndMakesThePictureTaller) {
  VX::AlertRecord alert = TwoButtonAlert(1);
  const int shortHeight = RenderAlert(alert).GetHeight();
  // Three words of 40 wide letters, with blanks between them as places to break.
  alert.detail =
      QN::UniString(std::u16string(40, u'w') + u" " + std::u16string(40, u'w') + u" " + std::u16string(40, u'w'));
  const NativeImage picture = RenderAlert(alert);
  EXPECT_EQ(picture.GetWidth(), RenderAlert(TwoButtonAlert(1)).GetWidth()) << "the width stays";
  // A lower bound of 42 pixels, so extra spacing around the detail does not fail the test.
  EXPECT_GE(picture.GetHeight(), shortHeight + 3 * 14) << "three lines more";
  EXPECT_EQ(ButtonFace(picture, 0), kPressed) << "the buttons stay below the texts";
}

TEST(AlertPicture, AnAlertThatDoesNotExistStillGetsAPicture) {
  VX::AlertRecord alert;
  alert.id = 31999;
  // The record has no message or buttons set, so the picture must not depend on them.
  alert.found = false;
  const NativeImage picture = RenderAlert(alert);
  EXPECT_FALSE(picture.IsEmpty());
  EXPECT_GT(picture.GetHeight(), 40);
}

}  // namespace
