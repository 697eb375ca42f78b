// The send-message form in its modal dialog, and the recipient chooser it opens. (A thread test file: the
// project's signal client runs its delivery thread.)

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <OVCTest/FileText.hpp>
#include <OVCTest/TempFolder.hpp>
#include <RodEruziri/PanelPicture.hpp>
#include <VX/Dialog.hpp>
#include <VX/IconHandles.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/Driver.hpp>

#include "Messaging/DummyAction.hpp"
#include "Messaging/SendMailDialog.hpp"
#include "SendMailFormTestSupport.hpp"

namespace {

using OVC::SendMailDialog;
using OVC::SendMailDialogBase;
using VX::Testing::DialogDriver;

constexpr VX::ResourceId kForm = 31042;
constexpr VX::ResourceId kChooser = 31043;
// The form's items, and the recipients list view made after them.
enum : short {
  kSend = 1,
  kCancel = 2,
  kTo = 3,
  kPriority = 4,
  kRecipients = 5,
  kChoose = 6,
  kSplitter = 7,
  kText = 8,
  kTask = 9,
  kNotify = 11,
  kBottomSeparator = 12,
  kRecipientList = 13,
};
// The chooser's items.
enum : short { kAllUsers = 1, kMemberList = 3 };

class SendMailDialogTest : public OVCTest::SendMailFormTest {
 protected:
  // Runs the modal form on `recipients_` and `mail_` with `script`; the script must close it.
  bool Run(bool* notify, VX::Testing::Script script, SendMailDialogBase::TaskList tasks = {}, short initialTask = 0,
           std::optional<VX::Point> at = std::nullopt) {
    SendMailDialog dialog(members_, Presence(), recipients_, mail_, std::move(tasks), initialTask, true, notify);
    if (at) dialog.Move(at->x, at->y);
    VX::Testing::OnDialog(kForm, std::move(script));
    return dialog.Invoke();
  }

  SendMailDialogBase::DestinationList recipients_;
  OVC::ClientMail mail_;
};

TEST_F(SendMailDialogTest, WithoutANotifyFlagTheSwitchIsHiddenAndARecipientAloneEnablesSend) {
  SetMembers({{"anna", "Anna Berg"}, {"ben", "Ben Holt"}});
  Run(nullptr, [](DialogDriver& d) {
    EXPECT_FALSE(d.IsVisible(kNotify));
    EXPECT_FALSE(d.IsVisible(kBottomSeparator));
    EXPECT_EQ(d.RectOf(kText), VX::Rect::FromSize(10, 70, 280, 131)) << "the edit takes the switch's row";
    EXPECT_EQ(d.RectOf(kTask).GetTop(), 168 + 41);
    EXPECT_FALSE(d.IsEnabled(kSend)) << "no recipient yet";
    EXPECT_TRUE(d.IsVisible(kChoose));
    EXPECT_FALSE(d.IsVisible(kRecipients));
    VX::Testing::OnDialog(kChooser, [](DialogDriver& chooser) {
      chooser.ClickRow(kMemberList, 2, 5);
      chooser.Close();
    });
    d.Click(kTo);
    EXPECT_TRUE(d.IsEnabled(kSend)) << "a message form needs no text";
    EXPECT_EQ(d.Text(kRecipients), QN::UniString("Ben Holt; "));
    EXPECT_FALSE(d.IsChecked(kTo));
    d.Click(kCancel);
  });
  ASSERT_EQ(recipients_.GetSize(), 1u);
  EXPECT_EQ(recipients_[0], QN::UniString("ben"));
}

TEST_F(SendMailDialogTest, ACommentFormListsEveryoneAndASwitchToMailNeedsRecipientsAndText) {
  SetMembers({{"anna", "Anna Berg"}, {"ben", "Ben Holt"}});
  recipients_.Push("carl");
  bool notify = false;
  Run(&notify, [](DialogDriver& d) {
    EXPECT_EQ(d.Title(), QN::UniString("Add Comment to Log"));
    EXPECT_EQ(d.Text(kSend), QN::UniString("Add"));
    EXPECT_FALSE(d.IsChecked(kNotify));
    for (short hidden : {kTo, kPriority, kRecipients, kChoose, kSplitter, kTask, kRecipientList}) {
      SCOPED_TRACE(hidden);
      EXPECT_FALSE(d.IsVisible(hidden));
    }
    // The edit takes the recipients block (57) and the gap below it (42).
    EXPECT_EQ(d.RectOf(kText), VX::Rect::FromSize(10, 13, 280, 189));
    const struct {
      const char* text;
      bool enabled;
    } typed[] = {{"", false}, {"a", false}, {"ab", true}};
    for (const auto& row : typed) {
      SCOPED_TRACE(row.text);
      d.SetText(kText, row.text);
      EXPECT_EQ(d.IsEnabled(kSend), row.enabled);
    }
    d.Check(kNotify, true);
    EXPECT_EQ(d.Text(kSend), QN::UniString("Send"));
    EXPECT_TRUE(d.IsVisible(kTo));
    EXPECT_EQ(d.RectOf(kText), VX::Rect::FromSize(10, 70, 280, 90)) << "the mail layout is back";
    EXPECT_EQ(d.Text(kRecipients), QN::UniString("Anna Berg; Ben Holt; "));
    EXPECT_TRUE(d.IsEnabled(kSend)) << "recipients and text";
    d.SetText(kText, "a");
    EXPECT_FALSE(d.IsEnabled(kSend)) << "after a switch the text still counts";
    VX::Testing::OnDialog(kChooser, [](DialogDriver& chooser) {
      chooser.Check(kAllUsers, false);
      chooser.Close();
    });
    d.SetText(kText, "ab");
    d.Click(kTo);
    EXPECT_FALSE(d.IsEnabled(kSend)) << "and so do the recipients";
    d.Click(kCancel);
  });
  EXPECT_TRUE(notify);
  EXPECT_TRUE(recipients_.IsEmpty());
}

TEST_F(SendMailDialogTest, NamesakesShowTheirLoginsAndANonMemberKeepsSendEnabled) {
  OVC::UISettings::SetUseUserPhotoOnUI(true);
  SetMembers({{"anna", "Anna Berg"}, {"ab2", "Anna Berg"}, {"ben", "Ben Holt"}});
  recipients_ = {"ab2", "anna"};
  Run(nullptr, [](DialogDriver& d) {
    EXPECT_TRUE(d.IsVisible(kRecipientList));
    EXPECT_FALSE(d.IsVisible(kRecipients));
    const std::vector<DialogDriver::RowView> rows = d.Rows(kRecipientList);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].texts[0], QN::UniString("Anna Berg (anna)")) << "in the member list's order";
    EXPECT_EQ(rows[1].texts[0], QN::UniString("Anna Berg (ab2)"));
    EXPECT_NE(rows[0].icons[0].GetHandle(), 0u) << "the photo, or the placeholder, as an icon";
    EXPECT_EQ(d.Text(kRecipients), QN::UniString("Anna Berg; Anna Berg; "));
    d.SelectRow(kRecipientList, 2);
    EXPECT_EQ(d.ToolTip(kRecipientList), QN::UniString("Anna Berg")) << "the bare full name";
    d.Click(kCancel);
  });

  recipients_ = {"zoe"};
  Run(nullptr, [](DialogDriver& d) {
    EXPECT_TRUE(d.IsVisible(kChoose));
    EXPECT_FALSE(d.IsVisible(kRecipientList));
    EXPECT_TRUE(d.IsEnabled(kSend)) << "the login stays a recipient";
    d.Click(kCancel);
  });
}

TEST_F(SendMailDialogTest, TheRowIconsAreReleasedWithTheDialog) {
  OVC::UISettings::SetUseUserPhotoOnUI(true);
  SetMembers({{"anna", "Anna Berg"}, {"ben", "Ben Holt"}});
  recipients_ = {"anna", "ben"};
  const VX::Testing::IconHandleCounts before = VX::Testing::GetIconHandleCounts();
  Run(nullptr, [](DialogDriver& d) {
    VX::Testing::OnDialog(kChooser, [](DialogDriver& chooser) { chooser.Close(); });
    VX::Testing::OnDialog(kChooser, [](DialogDriver& chooser) {
      chooser.ClickRow(kMemberList, 1, 5);
      chooser.Close();
    });
    d.Click(kTo);  // the chooser's photos
    d.Click(kTo);  // and theirs again, and a new row for ben
    d.Click(kCancel);
  });
  const VX::Testing::IconHandleCounts after = VX::Testing::GetIconHandleCounts();
  EXPECT_EQ(after.created - before.created, 7u);
  EXPECT_EQ(after.released - before.released, after.created - before.created);
}

struct SplitterCase {
  const char* name;
  int delta;
  int textTop;
};

TEST_F(SendMailDialogTest, TheSplitterKeepsTheEditAtSeventyAndTheRecipientsAtTheirFirstHeight) {
  bool mail = true;
  SetMembers({{"anna", "Anna Berg"}});
  recipients_.Push("anna");
  const std::vector<SplitterCase> cases = {
      {"down", 10, 80},
      {"down to an edit of 70", 20, 90},
      {"an edit of 69", 21, 70},
      {"up past the first height", -1, 70},
  };
  for (const SplitterCase& c : cases) {
    SCOPED_TRACE(c.name);
    Run(&mail, [&c](DialogDriver& d) {
      d.DragSplitter(kSplitter, c.delta);
      EXPECT_EQ(d.RectOf(kText).GetTop(), c.textTop);
      EXPECT_EQ(d.RectOf(kText).GetBottom(), 160);
      EXPECT_EQ(d.RectOf(kSplitter).GetTop(), c.textTop - 11);
      EXPECT_EQ(d.RectOf(kRecipients).GetHeight(), c.textTop - 52);
      d.Click(kCancel);
    });
  }
}

// The next form in mail mode takes the splitter over at its first idle event, and then fits the recipients
// area to its one line of recipients (16 + 5 high).
TEST_F(SendMailDialogTest, TheNextFormTakesOverTheSplitterOnceThenFitsTheRecipients) {
  bool mail = true;
  SetMembers({{"anna", "Anna Berg"}});
  recipients_.Push("anna");
  Run(&mail, [](DialogDriver& d) {
    d.DragSplitter(kSplitter, 12);
    d.Click(kCancel);
  });
  EXPECT_EQ(SendMailDialogBase::splitterTop, 71);
  Run(&mail, [](DialogDriver& d) {
    d.Idle();
    EXPECT_EQ(SendMailDialogBase::splitterTop, -1);
    EXPECT_EQ(d.RectOf(kRecipients).GetHeight(), 21);
    EXPECT_EQ(d.RectOf(kSplitter).GetTop(), 62);
    d.Click(kCancel);
  });
  EXPECT_EQ(SendMailDialogBase::splitterTop, 62);
}

struct ResizeCase {
  const char* name;
  int dx;
  int dy;
  VX::Rect text;
  VX::Rect splitter;
  int recipientsHeight;
};

TEST_F(SendMailDialogTest, ResizingMovesTheLowerItemsAndKeepsTheEditAtSeventy) {
  bool mail = true;
  SetMembers({{"anna", "Anna Berg"}});
  recipients_.Push("anna");
  const std::vector<ResizeCase> cases = {
      {"grown", 40, 50, VX::Rect::FromSize(10, 70, 320, 140), VX::Rect::FromSize(10, 59, 320, 6), 18},
      {"shrunk to an edit of 70", 0, -20, VX::Rect::FromSize(10, 70, 280, 70), VX::Rect::FromSize(10, 59, 280, 6), 18},
      // The edit would be 60: it stays 70 and the recipients area gives up the other 10.
      {"shrunk further", 0, -30, VX::Rect::FromSize(10, 60, 280, 70), VX::Rect::FromSize(10, 49, 280, 6), 8},
  };
  for (const ResizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Run(&mail, [&c](DialogDriver& d) {
      d.Resize(c.dx, c.dy);
      EXPECT_EQ(d.RectOf(kText), c.text);
      EXPECT_EQ(d.RectOf(kSplitter), c.splitter);
      EXPECT_EQ(d.RectOf(kRecipients).GetHeight(), c.recipientsHeight);
      EXPECT_EQ(d.RectOf(kSend), VX::Rect::FromSize(205 + c.dx, 250 + c.dy, 85, 24));
      EXPECT_EQ(d.RectOf(kCancel), VX::Rect::FromSize(105, 250 + c.dy, 85, 24));
      EXPECT_EQ(d.RectOf(kPriority).GetLeft(), 260 + c.dx);
      EXPECT_EQ(d.RectOf(kNotify).GetTop(), 213 + c.dy);
      d.Click(kCancel);
    });
  }
}

TEST_F(SendMailDialogTest, ALongRecipientsLineGrowsTheAreaAndItsToolTipBreaksAtTheBlanks) {
  bool mail = true;
  SetMembers({{"anna", "Anna Berg"},
              {"ben", "Ben Holt"},
              {"carl", "Carl Dahl"},
              {"dora", "Dora Eck"},
              {"emil", "Emil Falk"},
              {"fay", "Fay Gross"}});
  recipients_ = {"anna", "ben", "carl", "dora", "emil", "fay"};
  Run(&mail, [](DialogDriver& d) {
    d.Idle();
    // 64 characters of 7 points do not fit 280: two lines of 16, so the area grows by 32 - 18 + 5.
    EXPECT_EQ(d.RectOf(kRecipients).GetHeight(), 37);
    EXPECT_EQ(d.RectOf(kText), VX::Rect::FromSize(10, 89, 280, 71));
    const QN::UniString wrapped("Anna Berg; Ben Holt; Carl Dahl; \nDora Eck; Emil Falk; Fay Gross; ");
    EXPECT_EQ(d.Text(kRecipients), wrapped) << "broken after the separator";
    EXPECT_EQ(d.ToolTip(kRecipients), wrapped) << "its lines fit already";
    d.Click(kCancel);
  });
}

struct WrapCase {
  const char* text;
  int width;
  const char* wrapped;
};

TEST(WrapTextForToolTipTest, BreaksAtTheLastBlankAndInsideAWordTooWideForALine) {
  const std::vector<WrapCase> cases = {
      {"Anna Berg; Ben Holt; ", 280, "Anna Berg; Ben Holt; "},
      // A line must stay narrower than the width: 100 points hold 14 characters, 70 points 9.
      {"Anna Berg; Ben Holt; ", 100, "Anna Berg;\nBen Holt; "},
      {"Anna Berg; Ben Holt; ", 70, "Anna\nBerg;\nBen\nHolt; "},
      {"Bartholomew; ", 70, "Bartholom\new; "},
      {"", 70, ""},
  };
  for (const WrapCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(OVC::Inner::WrapTextForToolTip(c.text, c.width), QN::UniString(c.wrapped));
  }
}

TEST_F(SendMailDialogTest, SendFillsTheMessageAndCancelLeavesItAlone) {
  SetMembers({{"anna", "Anna Berg"}});
  recipients_.Push("anna");
  SendMailDialogBase::TaskList tasks;
  std::vector<OVC::MailActionRef> actions;
  for (const char* label : {"Review", "Approve", "Archive"}) {
    actions.push_back(OVC::MailActionRef(new OVC::DummyAction()));
    tasks.Push({label, actions.back()});
  }
  EXPECT_TRUE(Run(
      nullptr,
      [](DialogDriver& d) {
        EXPECT_EQ(d.MenuItems(kTask).size(), 5u) << "none, a separator and the three tasks";
        EXPECT_TRUE(d.MenuItems(kTask)[1].separator);
        EXPECT_EQ(d.Value(kTask), 4) << "the second task";
        d.ChooseMenuItem(kPriority, 2);
        d.SetText(kText, "Please check the roof.");
        d.Click(kSend);
      },
      tasks, 2));
  EXPECT_EQ(mail_.GetBodyText(), QN::UniString("Please check the roof."));
  EXPECT_EQ(mail_.GetImportance(), OVC::ClientMail::Importance::High);
  EXPECT_EQ(mail_.GetType(), OVC::ClientMail::Type::Normal);
  ASSERT_EQ(mail_.GetActionList().GetSize(), 1u);
  EXPECT_EQ(mail_.GetActionList()[0].Get(), actions[1].Get());

  OVC::ClientMail untouched;
  mail_ = untouched;
  EXPECT_FALSE(Run(nullptr, [](DialogDriver& d) {
    d.SetText(kText, "Draft");
    d.Click(kCancel);  // no question: the user chose to drop it
  }));
  EXPECT_TRUE(mail_.GetBodyText().IsEmpty());
  EXPECT_EQ(mail_.GetType(), untouched.GetType());
}

TEST_F(SendMailDialogTest, TheCloseBoxAsksBeforeDroppingText) {
  SetMembers({{"anna", "Anna Berg"}});
  // The first close box is answered "Cancel", which keeps the form for the second one.
  EXPECT_FALSE(Run(nullptr, [](DialogDriver& d) {
    d.SetText(kText, "Draft");
    VX::Testing::ExpectAlert(32025, 2);
    VX::Testing::ExpectAlert(32025, 1);
    d.Close();
    d.Close();
  }));
  EXPECT_EQ(VX::Testing::GetAlerts().size(), 2u);
  EXPECT_FALSE(Run(nullptr, [](DialogDriver& d) { d.Close(); })) << "nothing to lose: no question";
  EXPECT_EQ(VX::Testing::GetAlerts().size(), 2u);
}

TEST_F(SendMailDialogTest, TheChooserTicksEveryoneOrOneRowByItsTickColumn) {
  SetMembers({{"anna", "Anna Berg"}, {"ben", "Ben Holt"}, {"carl", "Carl Dahl"}});
  recipients_ = {"ben", "zoe"};
  Run(nullptr, [](DialogDriver& d) {
    VX::Testing::OnDialog(kChooser, [](DialogDriver& chooser) {
      const VX::Icon ticked(-3, 0);
      const VX::Icon unticked(-4, 0);
      std::vector<DialogDriver::RowView> rows = chooser.Rows(kMemberList);
      ASSERT_EQ(rows.size(), 3u);
      EXPECT_EQ(rows[1].texts[2], QN::UniString("Ben Holt"));
      EXPECT_EQ(rows[0].icons[0], unticked);
      EXPECT_EQ(rows[1].icons[0], ticked);
      EXPECT_FALSE(chooser.IsChecked(kAllUsers));
      chooser.Check(kAllUsers, true);
      for (const DialogDriver::RowView& row : chooser.Rows(kMemberList)) EXPECT_EQ(row.icons[0], ticked);
      chooser.ClickRow(kMemberList, 1, 40);  // the name column
      EXPECT_EQ(chooser.Rows(kMemberList)[0].icons[0], ticked);
      EXPECT_TRUE(chooser.IsChecked(kAllUsers));
      chooser.ClickRow(kMemberList, 1, 17);  // the tick column ends at 18
      EXPECT_EQ(chooser.Rows(kMemberList)[0].icons[0], unticked);
      EXPECT_FALSE(chooser.IsChecked(kAllUsers));
      chooser.Close();
    });
    d.Click(kTo);
    EXPECT_EQ(d.Text(kRecipients), QN::UniString("Ben Holt; Carl Dahl; "));
    VX::Testing::OnDialog(kChooser, [](DialogDriver& chooser) {
      chooser.Check(kAllUsers, true);
      chooser.Close();
    });
    d.Click(kTo);
    EXPECT_EQ(d.Text(kRecipients), QN::UniString("All Users"));
    EXPECT_EQ(d.ToolTip(kRecipients), QN::UniString("All Users"));
    d.Click(kCancel);
  });
  EXPECT_EQ(recipients_, (SendMailDialogBase::DestinationList{"anna", "ben", "carl"})) << "zoe is no member";
}

TEST_F(SendMailDialogTest, WithNoMembersTheFormStillAsksForRecipients) {
  Run(nullptr, [](DialogDriver& d) {
    VX::Testing::OnDialog(kChooser, [](DialogDriver& chooser) {
      EXPECT_TRUE(chooser.Rows(kMemberList).empty());
      EXPECT_TRUE(chooser.IsChecked(kAllUsers));
      chooser.Close();
    });
    d.Click(kTo);
    EXPECT_TRUE(d.IsVisible(kChoose));
    EXPECT_FALSE(d.IsVisible(kRecipients));
    EXPECT_NE(d.Text(kRecipients), QN::UniString("All Users"));
    EXPECT_FALSE(d.IsEnabled(kSend));
    d.Click(kCancel);
  });
}

TEST_F(SendMailDialogTest, AnOfflineMembersPhotoIsVeiledOrShownAsTheOfflineIcon) {
  SetMembers({{"anna", "Anna Berg"}, {"ben", "Ben Holt"}});
  Presence().SetUserOnline("anna", true);
  for (bool photos : {false, true}) {
    SCOPED_TRACE(photos ? "photos" : "presence icons");
    OVC::UISettings::SetUseUserPhotoOnUI(photos);
    Run(nullptr, [this, photos](DialogDriver& d) {
      VX::Testing::OnDialog(kChooser, [this, photos](DialogDriver& chooser) {
        const std::vector<DialogDriver::RowView> rows = chooser.Rows(kMemberList);
        ASSERT_EQ(rows.size(), 2u);
        if (!photos) {
          EXPECT_EQ(rows[0].icons[1], VX::Icon(31044, GetLibraryModule()));
          EXPECT_EQ(rows[1].icons[1], VX::Icon(31045, GetLibraryModule()));
        } else {
          const VX::Icon online = OVC::MakeUserPhotoIcon(RodEruziri::NativeImage(), 32, 32, true);
          const VX::Icon offline = OVC::MakeUserPhotoIcon(RodEruziri::NativeImage(), 32, 32, false);
          EXPECT_EQ(VX::GetIconPixels(rows[0].icons[1].GetHandle())->argb, VX::GetIconPixels(online.GetHandle())->argb);
          EXPECT_EQ(VX::GetIconPixels(rows[1].icons[1].GetHandle())->argb,
                    VX::GetIconPixels(offline.GetHandle())->argb);
          EXPECT_NE(VX::GetIconPixels(online.GetHandle())->argb, VX::GetIconPixels(offline.GetHandle())->argb);
          VX::ReleaseIconHandle(online);
          VX::ReleaseIconHandle(offline);
        }
        chooser.Close();
      });
      d.Click(kTo);
      d.Click(kCancel);
    });
  }
}

struct PlacementCase {
  const char* name;
  VX::Point form;
  VX::Rect chooser;
};

TEST_F(SendMailDialogTest, TheChooserOpensLeftOfTheToButtonOrRightOfItAtTheScreensEdge) {
  SetMembers({{"anna", "Anna Berg"}});
  const std::vector<PlacementCase> cases = {
      {"room on the left", {500, 300}, VX::Rect::FromSize(510 - 184, 308, 184, 170)},
      {"at the left edge", {0, 300}, VX::Rect::FromSize(60, 308, 184, 170)},
      {"near the bottom", {500, 1000}, VX::Rect::FromSize(510 - 184, 1080 - 170, 184, 170)},
  };
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.name);
    Run(
        nullptr,
        [&c](DialogDriver& d) {
          VX::Testing::OnDialog(kChooser, [&c](DialogDriver& chooser) {
            EXPECT_EQ(static_cast<VX::Dialog&>(chooser.GetPanel()).GetFrameRect(), c.chooser);
            chooser.Close();
          });
          d.Click(kTo);
          d.Click(kCancel);
        },
        {}, 0, c.form);
  }
}

TEST_F(SendMailDialogTest, TheHostsEditUpdateDelayComesBackAfterOverlappingForms) {
  for (bool firstGoesFirst : {true, false}) {
    SCOPED_TRACE(firstGoesFirst ? "first built, first gone" : "last built, first gone");
    VXSetEditUpdateDelay(350);
    {
      std::optional<SendMailDialog> first(std::in_place, members_, Presence(), recipients_, mail_,
                                          SendMailDialogBase::TaskList(), 0, true, nullptr);
      std::optional<SendMailDialog> second(std::in_place, members_, Presence(), recipients_, mail_,
                                           SendMailDialogBase::TaskList(), 0, true, nullptr);
      EXPECT_EQ(VXGetEditUpdateDelay(), 0);
      (firstGoesFirst ? first : second).reset();
      EXPECT_EQ(VXGetEditUpdateDelay(), 0) << "one form is still open";
    }
    EXPECT_EQ(VXGetEditUpdateDelay(), 350);
  }
}

TEST_F(SendMailDialogTest, ThePictureOfTheDialogShowsTheRecipientsAndTheText) {
  SetMembers({{"anna", "Anna Berg"}, {"ben", "Ben Holt"}});
  recipients_ = {"anna", "ben"};
  OVCTest::TempFolder folder;
  const std::filesystem::path path = folder.Path() / "new-message.png";
  Run(nullptr, [&path](DialogDriver& d) {
    d.SetText(kText, "Roof");
    ASSERT_EQ(RodEruziri::WritePanelPicture(d.GetPanel(), IO::LocationFromPath(QN::UniString(path.string()))), 0);
    d.Click(kCancel);
  });
  const std::string png = OVCTest::ReadFileText(path);
  const RodEruziri::NativeImage picture =
      RodEruziri::NativeImage::Decode(png.data(), png.size(), RodEruziri::ImageFormat::PNG);
  ASSERT_EQ(picture.GetWidth(), 300);
  // Dark ink in the cells of the recipients' characters and of the text's, none where nothing is written.
  const auto inked = [&picture](const VX::Rect& area) {
    for (int x = area.GetLeft(); x < area.GetRight(); ++x) {
      for (int y = area.GetTop(); y < area.GetBottom(); ++y) {
        if (picture.GetPixel(x, y).GetRed() < 100) return true;
      }
    }
    return false;
  };
  const struct {
    const char* what;
    VX::Rect area;
    bool ink;
  } cells[] = {
      {"the recipients' first name", VX::Rect::FromSize(12, 38, 60, 15), true},
      {"the recipients' second name", VX::Rect::FromSize(12 + 11 * 7, 38, 50, 15), true},
      {"past the recipients", VX::Rect::FromSize(12 + 21 * 7, 38, 80, 15), false},
      {"the text", VX::Rect::FromSize(12, 72, 26, 15), true},
      {"past the text", VX::Rect::FromSize(50, 72, 200, 15), false},
  };
  for (const auto& cell : cells) {
    SCOPED_TRACE(cell.what);
    EXPECT_EQ(inked(cell.area), cell.ink);
  }
}

}  // namespace
