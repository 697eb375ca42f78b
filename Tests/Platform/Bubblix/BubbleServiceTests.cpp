#include <gtest/gtest.h>

#include <Bubblix/BubbleService.hpp>

namespace {

using RodEruziri::NativeImage;

BubbleService::BubbleRef MakeBubble(bool flag) {
  NativeImage background = NativeImage::Create(220, 235);
  background.FillRect(0, 0, 220, 235, Gfx::Color(250, 240, 200));
  return BubbleService::BubbleRef(new Bubble(background, VX::Rect(186, 70, 206, 88), VX::Rect(99, 68, 151, 80), flag));
}

TEST(BubbleServiceTest, ShowsAndRemovesBubblesAndIsFoundByItsName) {
  BubbleService service(QN::UniString("New Mail Notification"));
  EXPECT_EQ(BubbleService::Find(QN::UniString("New Mail Notification")), &service);
  EXPECT_EQ(BubbleService::Find(QN::UniString("Other")), nullptr);
  BubbleService::BubbleRef first = MakeBubble(true);
  BubbleService::BubbleRef second = MakeBubble(false);
  service.Show(first);
  service.Show(second);
  service.Show(first);
  ASSERT_EQ(service.GetShown().size(), 2u);
  EXPECT_EQ(service.GetShown()[0], first);
  service.Remove(first);
  ASSERT_EQ(service.GetShown().size(), 1u);
  EXPECT_EQ(service.GetShown()[0], second);
  BubbleService::Response none;
  EXPECT_FALSE(service.TakeResponse(none, 0));  // Remove reports nothing
}

// The user's reactions come back oldest first; the report that a bubble is gone also takes it away.
TEST(BubbleServiceTest, ResponsesAreTakenOldestFirstOrNoneWithinTheWait) {
  BubbleService service(QN::UniString("New Mail Notification"));
  BubbleService::BubbleRef clicked = MakeBubble(true);
  BubbleService::BubbleRef gone = MakeBubble(false);
  service.Show(clicked);
  service.Show(gone);
  service.PushResponse({2, clicked});
  service.PushResponse({0, gone});
  BubbleService::Response response;
  ASSERT_TRUE(service.TakeResponse(response, 1));
  EXPECT_EQ(response.type, 2);
  EXPECT_EQ(response.bubble, clicked);
  ASSERT_TRUE(service.TakeResponse(response, 1));
  EXPECT_EQ(response.type, 0);
  EXPECT_EQ(response.bubble, gone);
  ASSERT_EQ(service.GetShown().size(), 1u);
  EXPECT_EQ(service.GetShown()[0], clicked);
  EXPECT_FALSE(service.TakeResponse(response, 1));
  EXPECT_EQ(response.bubble, gone);  // left as it was
}

TEST(BubbleTest, APictureShowsTheBackgroundWithItsImagesAndTexts) {
  BubbleService::BubbleRef bubble = MakeBubble(true);
  NativeImage photo = NativeImage::Create(100, 120);
  photo.FillRect(0, 0, 100, 120, Gfx::Color(0, 90, 200));
  bubble->AddImage(photo, VX::Rect(10, 10, 38, 47));
  bubble->AddText(QN::UniString("Anna Berg"), VX::Rect(50, 10, 200, 26), 0, 16, Gfx::Color(200, 0, 0));
  const NativeImage picture = bubble->Render();
  ASSERT_EQ(picture.GetWidth(), 220);
  EXPECT_EQ(picture.GetPixel(5, 5), Gfx::Color(250, 240, 200));
  EXPECT_EQ(picture.GetPixel(10, 10), Gfx::Color(0, 90, 200));
  EXPECT_EQ(picture.GetPixel(37, 46), Gfx::Color(0, 90, 200));
  EXPECT_EQ(picture.GetPixel(38, 47), Gfx::Color(250, 240, 200));
  bool inked = false;
  for (int x = 50; x < 120 && !inked; ++x) {
    for (int y = 10; y < 26 && !inked; ++y)
      inked = picture.GetPixel(x, y).GetRed() > 250 - 40 && picture.GetPixel(x, y).GetGreen() < 150;
  }
  EXPECT_TRUE(inked);
  EXPECT_EQ(picture.GetPixel(150, 20), Gfx::Color(250, 240, 200));  // past the text's nine characters
  ASSERT_EQ(bubble->GetTexts().size(), 1u);
  EXPECT_EQ(bubble->GetTexts()[0].fontStyle, 16);
  EXPECT_EQ(bubble->GetFirstRect(), VX::Rect(186, 70, 206, 88));
}

// A text longer than its area's width goes on at the next line, broken at a blank, not cut inside a word.
TEST(BubbleTest, ATextWrapsAtItsBlanksToItsArea) {
  BubbleService::BubbleRef bubble = MakeBubble(true);
  bubble->AddText(QN::UniString("one two three four five six"), VX::Rect(10, 100, 110, 140), 0, 0, Gfx::Color());
  const NativeImage picture = bubble->Render();
  const auto inked = [&picture](const VX::Rect& area) {
    for (int x = area.GetLeft(); x < area.GetRight(); ++x) {
      for (int y = area.GetTop(); y < area.GetBottom(); ++y) {
        if (picture.GetPixel(x, y).GetRed() < 100) return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(inked(VX::Rect(10, 117, 110, 132))) << "a second line";
  EXPECT_FALSE(inked(VX::Rect(10 + 13 * 7, 100, 110, 116))) << "the first line ends at the blank after \"three\"";
}

}  // namespace
