/*
 * Follows a picture on its way to an icon handle and back, and checks that each handle made is
 * released exactly once. Handles are counted by created and released totals, which the tests read
 * before and after and compare as differences. The last test does this through a modal dialog that
 * makes its icons on opening and frees them on closing.
 */
#include <vector>

#include <gtest/gtest.h>

#include <OVCTest/DialogTest.hpp>
#include <RX/Image.hpp>
#include <RodEruziri/PanelPicture.hpp>
#include <VX/IconHandles.hpp>
#include <VX/ModalDialog.hpp>
#include <VX/PanelObserver.hpp>
#include <VX/SingleSelListBox.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/Driver.hpp>

namespace {

using RodEruziri::NativeImage;

// Only the left three of six columns are painted, so a row of pixels covers both the filled and
// the untouched part.
NativeImage Photo(const Gfx::Color& color) {
  NativeImage photo = NativeImage::Create(6, 4);
  photo.FillRect(0, 0, 3, 4, color);
  return photo;
}

TEST(RXImageTest, AnIconShowsThePicturesOwnPixels) {
  const NativeImage photo = Photo(Gfx::Color(10, 200, 30));
  const VX::Icon icon = RX::Image(photo).ToVXIcon();
  ASSERT_NE(icon.GetHandle(), 0u);
  EXPECT_FALSE(icon.IsEmpty());
  const NativeImage shown = RodEruziri::ImageOfIcon(icon);
  ASSERT_EQ(shown.GetWidth(), 6);
  ASSERT_EQ(shown.GetHeight(), 4);
  for (int x = 0; x < 6; ++x) EXPECT_EQ(shown.GetPixel(x, 2), photo.GetPixel(x, 2)) << x;
  EXPECT_TRUE(VX::ReleaseIconHandle(icon));
  // The icon value still carries its old number, but after the release no picture is found under
  // it.
  EXPECT_TRUE(RodEruziri::ImageOfIcon(icon).IsEmpty());
}

TEST(RXImageTest, AnEmptyPictureMakesNoHandleAndAHandleIsReleasedOnce) {
  const VX::Testing::IconHandleCounts before = VX::Testing::GetIconHandleCounts();
  EXPECT_TRUE(RX::Image(NativeImage()).ToVXIcon().IsEmpty());
  EXPECT_EQ(VX::Testing::GetIconHandleCounts().created, before.created);
  const VX::Icon icon = RX::Image(Photo(Gfx::Color(1, 2, 3))).ToVXIcon();
  EXPECT_TRUE(VX::ReleaseIconHandle(icon));
  EXPECT_FALSE(VX::ReleaseIconHandle(icon));
  EXPECT_FALSE(VX::ReleaseIconHandle(VX::Icon(31003, 7)));  // names a resource: nothing to release
  // Three release calls were made, yet only the first one counts.
  EXPECT_EQ(VX::Testing::GetIconHandleCounts().released, before.released + 1);
}

// A member list the way the recipient chooser keeps it: a photo icon per row, made when the dialog opens and
// released, row by row, when it closes.
class MemberListDialog : public VX::ModalDialog, public VX::PanelObserver {
 public:
  // The 800 and the 2 have to match the dialog and the list box item in the test's text resource.
  explicit MemberListDialog(int64_t module) : VX::ModalDialog(module, 800), list_(*this, 2) {
    VX::PanelObserver& observer = *this;
    Attach(observer);
  }
  void PanelOpened(const VX::PanelOpenEvent&) override {
    for (const Gfx::Color& color : {Gfx::Color(200, 0, 0), Gfx::Color(0, 200, 0), Gfx::Color(0, 0, 200)}) {
      list_.SetTabItemIcon(list_.AppendItem(), 1, RX::Image(Photo(color)).ToVXIcon());
    }
  }
  void PanelClosed(const VX::PanelCloseEvent&) override {
    // Rows count from 1. The list is the only place that keeps these icons, so they are released
    // before the rows are deleted.
    for (short row = 1; row <= list_.GetItemCount(); ++row) VX::ReleaseIconHandle(list_.GetTabItemIcon(row, 1));
    list_.DeleteAllItems();
  }

 private:
  VX::SingleSelListBox list_;
};

class RXImageDialogTest : public OVCTest::DialogTest {};

TEST_F(RXImageDialogTest, IconHandlesMadeForADialogAreAllReleasedWhenItCloses) {
  OVCTest::TextResources resources(R"(
dialog 800 modal
  size 200 150
  title "Members"
  item 1 button 110 110 80 24 "OK"
  item 2 listbox 10 10 180 90
)");
  const VX::Testing::IconHandleCounts before = VX::Testing::GetIconHandleCounts();
  uint64_t createdWhileOpen = 0;
  // Registered before Invoke, which returns only once the dialog is closed; the handler closes it
  // with item 1, the OK button.
  VX::Testing::OnDialog(800, [&](VX::Testing::DialogDriver& dialog) {
    // Measured while the dialog is open, to show that the icons were made on opening and not
    // later.
    createdWhileOpen = VX::Testing::GetIconHandleCounts().created - before.created;
    dialog.Close(1);
  });
  MemberListDialog dialog(resources.GetModule());
  EXPECT_TRUE(dialog.Invoke());
  const VX::Testing::IconHandleCounts after = VX::Testing::GetIconHandleCounts();
  EXPECT_EQ(createdWhileOpen, 3u);
  EXPECT_EQ(after.created - before.created, 3u);
  // Equal differences mean that no handle outlived the dialog.
  EXPECT_EQ(after.released - before.released, after.created - before.created);
}

}  // namespace
