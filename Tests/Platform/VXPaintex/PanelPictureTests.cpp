#include <memory>

#include <gtest/gtest.h>

#include <IO/Location.hpp>
#include <OVCTest/DialogTest.hpp>
#include <OVCTest/FileText.hpp>
#include <OVCTest/TempFolder.hpp>
#include <RodEruziri/DrawingItem.hpp>
#include <RodEruziri/NativeContext.hpp>
#include <RodEruziri/Overlay.hpp>
#include <RodEruziri/PanelPicture.hpp>
#include <RodEruziri/UserItemUpdateNativeContext.hpp>
#include <VX/IconHandles.hpp>
#include <VX/ItemData.hpp>
#include <VX/ModalDialog.hpp>
#include <VX/MultiLineEdit.hpp>
#include <VX/PopUp.hpp>
#include <VX/SingleSelListBox.hpp>
#include <VX/TabControl.hpp>
#include <VX/TabPage.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/Driver.hpp>
#include <VX/UserControl.hpp>
#include <VX/UserControlModel.hpp>
#include <VX/UserItem.hpp>
#include <VX/UserItemObserver.hpp>
#include <VX/Utils.hpp>

namespace {

using RodEruziri::NativeImage;

constexpr const char* kLayouts = R"(
dialog 700 modal
  size 300 200
  title "Picture"
  item 1 button     200 160  80  24  "OK"
  item 2 icon        10  10  36  36  icon 31003
  item 3 useritem    60  10  40  30
  item 4 useritem   110  10  40  30
  item 5 listbox     10  60 180  80
  item 6 lefttext   200  10  90  18  "Hidden" hidden
  item 7 button     200 100  80  24  "Gone" hidden

dialog 701 modal
  size 240 140
  title "Tabs"
  item 1 tabcontrol  20  20 200 100

dialog 702 page
  size 200 100
  item 1 button      10  10  70  24  "Page"

dialog 703 modal
  size 220 140
  title "Parts"
  item 1 popup         10  10 150  22
  item 2 multilineedit 10  40 100  90
  item 3 usercontrol  120  40  90  24  type 263
  item 4 usercontrol  120  80  90  24  type 263  "Menu"

dialog 704 modal
  size 300 120
  title "Labels"
  item 1 checkbox   10  10 150 18  "Keep"
  item 2 radio      10  40 150 18  group 1 "Chosen"
  item 3 lefttext   10  70 150 20  "Project path on Server:"
  item 4 checkbox  160  10 130 40  "one two three four five six"
  item 5 radio      10  95 150 18  group 1 "Other"

icon 31003 36 36 "waiting"
icon 31004 16 16 "entry"
)";

const Gfx::Color kPaintRed(255, 0, 0);
const Gfx::Color kPaintGreen(0, 160, 0);
const Gfx::Color kPaintBlue(0, 0, 255);
const Gfx::Color kFace(RodEruziri::kPictureFace[0], RodEruziri::kPictureFace[1], RodEruziri::kPictureFace[2]);

// Paints its user item red, through the paint event's own context, when asked.
class RedPainter : public VX::UserItemObserver {
 public:
  void UserItemUpdate(const VX::UserItemUpdateEvent& event) override {
    RodEruziri::UserItemUpdateNativeContext context(event);
    context.SetBackColor(kPaintRed);
    context.FillRect(VX::Rect(0, 0, 1000, 1000));  // cut to the item
    ++paints;
  }
  int paints = 0;
};

class PanelPictureTest : public OVCTest::DialogTest {
 protected:
  OVCTest::TextResources resources_{kLayouts};
  VX::ModalDialog dialog_{VX::ActiveResModule, 700};
};

TEST_F(PanelPictureTest, ItemsAreDrawnAtTheirLayoutRectanglesAndHiddenOnesAreLeftOut) {
  const NativeImage picture = RodEruziri::RenderPanel(dialog_);
  ASSERT_EQ(picture.GetWidth(), 300);
  ASSERT_EQ(picture.GetHeight(), 200);
  // The OK button's frame on its rectangle (200, 160, 280, 184), its face inside, the dialog's face outside.
  const Gfx::Color frame = picture.GetPixel(200, 172);
  EXPECT_NE(frame, kFace);
  EXPECT_EQ(picture.GetPixel(279, 172), frame);
  EXPECT_EQ(picture.GetPixel(240, 160), frame);
  EXPECT_EQ(picture.GetPixel(240, 183), frame);
  EXPECT_NE(picture.GetPixel(203, 163), frame);
  EXPECT_EQ(picture.GetPixel(199, 172), kFace);
  EXPECT_EQ(picture.GetPixel(240, 185), kFace);
  // The icon item shows its icon's stand-in.
  const NativeImage icon = RodEruziri::ImageOfIcon(VX::Icon(31003, resources_.GetModule()));
  ASSERT_EQ(icon.GetWidth(), 36);
  for (int at : {0, 5, 17, 35}) EXPECT_EQ(picture.GetPixel(10 + at, 10 + at), icon.GetPixel(at, at)) << at;
  // Hidden items leave the face as it is.
  for (int x = 200; x < 290; x += 7) EXPECT_EQ(picture.GetPixel(x, 112), kFace) << x;
}

TEST_F(PanelPictureTest, UserItemsDrawThroughTheirPaintEventAndDrawingItemsShowTheirLayers) {
  VX::UserItem plain(dialog_, 3);
  RedPainter painter;
  plain.Attach(painter);
  RodEruziri::DrawingItem drawing(dialog_, 4);
  {
    RodEruziri::NativeContext layer(drawing.GetLayer());
    layer.SetBackColor(kPaintBlue);
    layer.FillRect(VX::Rect(0, 0, 40, 30));
  }
  RodEruziri::Overlay shown(drawing);
  {
    RodEruziri::NativeContext overlay(shown.GetImage());
    overlay.SetBackColor(kPaintGreen);
    overlay.FillRect(VX::Rect(0, 0, 10, 30));
  }
  RodEruziri::Overlay hidden(drawing);
  {
    RodEruziri::NativeContext overlay(hidden.GetImage());
    overlay.SetBackColor(kPaintRed);
    overlay.FillRect(VX::Rect(30, 0, 40, 30));
  }
  hidden.Hide();

  const NativeImage picture = RodEruziri::RenderPanel(dialog_);
  EXPECT_EQ(painter.paints, 1);
  EXPECT_EQ(picture.GetPixel(60, 10), kPaintRed);
  EXPECT_EQ(picture.GetPixel(99, 39), kPaintRed);
  EXPECT_EQ(picture.GetPixel(100, 25), kFace);  // cut at the item's edge
  EXPECT_EQ(picture.GetPixel(59, 25), kFace);
  EXPECT_EQ(picture.GetPixel(112, 20), kPaintGreen);
  EXPECT_EQ(picture.GetPixel(130, 20), kPaintBlue);
  EXPECT_EQ(picture.GetPixel(145, 20), kPaintBlue);  // under the hidden overlay
  plain.Detach(painter);
}

TEST_F(PanelPictureTest, ListRowsShowTheirIconsAndTheSelection) {
  VX::SingleSelListBox list(dialog_, 5);
  VX::IconPixels pixels{12, 12, std::vector<uint32_t>(144, 0xFF00A000)};
  const VX::Icon icon = VX::Icon::FromHandle(VX::CreateIconHandle(pixels));
  list.SetTabItemIcon(list.AppendItem(), 1, icon);
  list.SetTabItemText(list.AppendItem(), 1, "second");
  list.SelectItem(2);
  const NativeImage picture = RodEruziri::RenderPanel(dialog_);
  const int rowHeight = list.GetItemHeight();
  // Row 1 from y 61: the icon at the start of the row; row 2 selected.
  EXPECT_EQ(picture.GetPixel(16, 61 + rowHeight / 2), kPaintGreen);
  EXPECT_EQ(picture.GetPixel(150, 61 + rowHeight / 2), Gfx::Color(255, 255, 255));
  EXPECT_EQ(picture.GetPixel(150, 61 + rowHeight + rowHeight / 2), Gfx::Color(51, 153, 255));
  VX::ReleaseIconHandle(icon);
}

TEST_F(PanelPictureTest, ACellsTextIsCutOffAtTheCellsEdges) {
  VX::SingleSelListBox list(dialog_, 5);
  list.SetTabFieldCount(3);
  list.SetTabFieldBeginEndPosition(1, 0, 40);
  list.SetTabFieldBeginEndPosition(2, 40, 40);  // a hidden column
  list.SetTabFieldBeginEndPosition(3, 40, 180);
  const short row = list.AppendItem();
  list.SetTabItemText(row, 1, "WWWWWWWWWWWWWWWWWWWW");
  list.SetTabItemText(row, 2, "WWWWWWWWWWWWWWWWWWWW");
  const NativeImage picture = RodEruziri::RenderPanel(dialog_);
  const Gfx::Color field(255, 255, 255);
  // The first column's text stops at its end (x 50 in the picture); the hidden one shows nothing.
  EXPECT_NE(picture.GetPixel(30, 61 + list.GetItemHeight() / 2), field) << "the first column shows its text";
  for (int y = 61; y < 61 + list.GetItemHeight(); ++y) {
    for (int x = 50; x < 189; ++x) {
      ASSERT_EQ(picture.GetPixel(x, y), field) << x << ", " << y;
    }
  }
}

TEST_F(PanelPictureTest, TheShownTabPageIsDrawnInsideItsTabControl) {
  VX::ModalDialog tabbed(VX::ActiveResModule, 701);
  VX::TabControl tabs(tabbed, 1);
  VX::TabPage page(tabs, resources_.GetModule(), 702);
  NativeImage picture;
  VX::Testing::OnDialog(701, [&](VX::Testing::DialogDriver& dialog) {
    picture = RodEruziri::RenderPanel(dialog.GetPanel());
    dialog.Close(1);
  });
  tabbed.Invoke();
  ASSERT_EQ(picture.GetWidth(), 240);
  // The page's button at (10, 10) on the page, the page at the tab control's (20, 20).
  const Gfx::Color frame = picture.GetPixel(30, 42);
  EXPECT_NE(frame, kFace);
  EXPECT_EQ(picture.GetPixel(99, 42), frame);
  EXPECT_EQ(picture.GetPixel(50, 30), frame);
  EXPECT_NE(picture.GetPixel(29, 42), frame);
}

TEST_F(PanelPictureTest, APictureFileIsReplacedOnlyByAWholePicture) {
  OVCTest::TempFolder folder;
  const IO::Location file = IO::LocationFromPath(QN::UniString((folder.Path() / "dialog-700.png").string()));
  ASSERT_EQ(RodEruziri::WritePanelPicture(dialog_, file), 0);
  const std::string written = OVCTest::ReadFileText(folder.Path() / "dialog-700.png");
  const NativeImage read = NativeImage::Decode(written.data(), written.size(), RodEruziri::ImageFormat::PNG);
  EXPECT_EQ(read.GetWidth(), 300);
  EXPECT_EQ(read.GetHeight(), 200 + RodEruziri::kTitleBarHeight) << "with the title bar";
  EXPECT_EQ(read.GetPixel(200, 172 + RodEruziri::kTitleBarHeight), RodEruziri::RenderPanel(dialog_).GetPixel(200, 172));
  const IO::Location nowhere =
      IO::LocationFromPath(QN::UniString((folder.Path() / "missing" / "dialog-700.png").string()));
  EXPECT_NE(RodEruziri::WritePanelPicture(dialog_, nowhere), 0);
}

// A pop-up button of two entries, the second with an icon; it shows the entry `shown` (0: its own text).
class TwoEntries : public VX::UserControl, public VX::UserControlModel {
 public:
  TwoEntries(const VX::Panel& panel, short index, short shown) : VX::UserControl(panel, index), shown_(shown) {
    SetModel(this);
  }
  ~TwoEntries() { SetModel(nullptr); }
  TwoEntries(const TwoEntries&) = delete;
  TwoEntries& operator=(const TwoEntries&) = delete;
  std::vector<Entry> GetEntries() const override {
    return {Entry{"Plain", true, false, false, VX::Icon()},
            Entry{"With icon", true, false, false, VX::Icon(31004, VX::ActiveResModule)}};
  }
  int64_t ValueForChoice(short number) const override { return number; }
  short GetShownEntry() const override { return shown_; }

 private:
  short shown_;
};

// Whether any pixel of `area` of `picture` is dark: written text or a drawn icon.
bool Inked(const NativeImage& picture, const VX::Rect& area) {
  for (int x = area.GetLeft(); x < area.GetRight(); ++x) {
    for (int y = area.GetTop(); y < area.GetBottom(); ++y) {
      if (picture.GetPixel(x, y).GetRed() < 100) return true;
    }
  }
  return false;
}

// The closed pop-ups show their chosen entry, icon and text; a multi-line edit's lines wrap at its width;
// the window's picture has a title bar with the title above the client area.
TEST_F(PanelPictureTest, PopUpsShowTheirChoiceEditsWrapAndTheWindowHasItsTitle) {
  VX::ModalDialog dialog(VX::ActiveResModule, 703);
  VX::PopUp popUp(dialog, 1);
  popUp.AppendItem("First");
  popUp.AppendItem("Second");
  popUp.SetItemIcon(2, VX::Icon(31004, VX::ActiveResModule));
  popUp.SelectItem(2);
  VX::MultiLineEdit edit(dialog, 2);
  edit.SetText("one two three four five six seven eight nine ten");
  const TwoEntries showing(dialog, 3, 2);
  const TwoEntries menu(dialog, 4, 0);

  const NativeImage picture = RodEruziri::RenderPanel(dialog);
  const NativeImage entryIcon = RodEruziri::ImageOfIcon(VX::Icon(31004, VX::ActiveResModule));
  EXPECT_EQ(picture.GetPixel(10 + 3 + 8, 10 + 11), entryIcon.GetPixel(8, 8)) << "the pop-up's entry icon";
  EXPECT_TRUE(Inked(picture, VX::Rect(10 + 3 + 16, 12, 160 - 16, 30))) << "and its text after it";
  EXPECT_EQ(picture.GetPixel(120 + 3 + 8, 40 + 11), entryIcon.GetPixel(8, 8)) << "the pop-up button's choice";
  EXPECT_TRUE(Inked(picture, VX::Rect(120 + 3 + 16, 42, 210 - 16, 62)));
  EXPECT_TRUE(Inked(picture, VX::Rect(121, 82, 209, 102))) << "a button showing its own text";
  EXPECT_NE(picture.GetPixel(120 + 3 + 8, 80 + 11), entryIcon.GetPixel(8, 8));
  const int line = VX::Utils::GetLineHeight(0);
  EXPECT_TRUE(Inked(picture, VX::Rect(13, 43 + line, 107, 43 + 2 * line))) << "a second line";
  EXPECT_FALSE(Inked(picture, VX::Rect(111, 40, 119, 130))) << "nothing beyond the edit";

  const NativeImage window = RodEruziri::RenderWindow(dialog);
  ASSERT_EQ(window.GetWidth(), 220);
  ASSERT_EQ(window.GetHeight(), 140 + RodEruziri::kTitleBarHeight);
  EXPECT_TRUE(Inked(window, VX::Rect(6, 2, 60, RodEruziri::kTitleBarHeight - 2))) << "the title";
  EXPECT_EQ(window.GetPixel(200, 172 - 140 + RodEruziri::kTitleBarHeight + 100),
            picture.GetPixel(200, 172 - 140 + 100));
}

// A radio button is round, a check box square; a label too long for its line is shown whole: wrapped where its
// item has room for the lines, else in a smaller font.
TEST_F(PanelPictureTest, RadioButtonsAreRoundAndLabelsAreShownWhole) {
  VX::ModalDialog dialog(VX::ActiveResModule, 704);
  dialog.GetItemData(2).value = 1;
  const NativeImage picture = RodEruziri::RenderPanel(dialog);
  // The boxes are 13 pixels high, centred in their 18: the check box's corner is its frame, the radio button's
  // corner lies outside its circle; the chosen one has its dot in the middle, the other is white there.
  EXPECT_NE(picture.GetPixel(10, 12), kFace) << "the check box's corner";
  EXPECT_EQ(picture.GetPixel(10, 42), kFace) << "the radio button's corner";
  EXPECT_EQ(picture.GetPixel(22, 54), kFace) << "the radio button's other corner";
  EXPECT_TRUE(Inked(picture, VX::Rect(15, 47, 18, 50))) << "the chosen radio button's dot";
  EXPECT_FALSE(Inked(picture, VX::Rect(15, 102, 18, 105))) << "the other radio button has none";
  // "Project path on Server:" is 161 pixels wide in the dialog font, 138 in the smaller one: it ends inside.
  EXPECT_TRUE(Inked(picture, VX::Rect(10 + 120, 70, 10 + 136, 90)));
  EXPECT_FALSE(Inked(picture, VX::Rect(10 + 142, 70, 10 + 150, 90))) << "nothing cut at the item's edge";
  // The check box 40 high has room for two lines: its label wraps, the second line under the first.
  EXPECT_TRUE(Inked(picture, VX::Rect(175, 39, 290, 46))) << "a second line";
}

}  // namespace
