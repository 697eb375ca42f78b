/*
 * Takes modal dialogs and a palette through opening, refused and accepted closes, nesting and
 * destruction, with scripts in the user's place. Scripts are queued by dialog number before
 * Invoke, which runs the loop until the dialog has closed. RecordingDialog writes its events, with
 * its number in front, into a log that the dialogs of a test share, so the order across nested
 * dialogs can be compared. Tests that provoke failures set an empty handler first and take the
 * texts afterwards.
 */
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <OVCTest/DialogTest.hpp>
#include <QN/MessageLoop.hpp>
#include <QN/RunnableTask.hpp>
#include <VX/Button.hpp>
#include <VX/ModalDialog.hpp>
#include <VX/Palette.hpp>
#include <VX/PanelObserver.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/Driver.hpp>
#include <VX/Testing/ScopedScript.hpp>
#include <VX/TextEdit.hpp>

namespace {

using VX::Testing::DialogDriver;

// RecordingDialog needs buttons as items 1 and 2, which 500 and 501 both have. The palette has one
// button and gets a class of its own.
constexpr const char* kDialogLayouts = R"(
dialog 500 modal
  size 320 216
  grow 1
  title "Twelve"
  item 1  button        233 180  70  24  "OK"
  item 2  button        150 180  70  24  "Cancel"
  item 3  lefttext       10  10 248  18  "Choose a server:"
  item 4  popup          10  34 300  80
  item 5  separator       5  66 310   2
  item 6  lefttext       10  78 250  18  "Identify yourself:"
  item 7  lefttext       15 106  90  18  "User name:"
  item 8  textedit      130 104 180  23
  item 9  lefttext       15 137  90  18  "Password:"
  item 10 passwordedit  130 139 180  23
  item 11 separator       5 168 310   2
  item 12 usercontrol    10 181 120  24  type 263 "More Options"

dialog 501 modal
  size 200 100
  title "Inner"
  item 1 button 100 60 70 24 "OK"
  item 2 button  20 60 70 24 "Cancel"

dialog 502 palette
  size 200 100
  title "Palette"
  item 1 button 100 60 70 24 "Close"
)";

// A dialog that is its own observer, as the library's dialogs are: OK accepts, Cancel cancels; it logs what
// it is told and can refuse a close.
class RecordingDialog : public VX::ModalDialog, public VX::PanelObserver, public VX::ButtonItemObserver {
 public:
  // The log is kept by reference and must outlive the dialog; the fixture owns it.
  RecordingDialog(int64_t module, VX::ResourceId id, std::vector<std::string>& log)
      : VX::ModalDialog(module, id), ok_(*this, 1), cancel_(*this, 2), log_(log) {
    Attach(static_cast<VX::PanelObserver&>(*this));
    ok_.Attach(*this);
    cancel_.Attach(*this);
  }
  // The body runs before the members are destroyed, so ok_ and cancel_ can still be detached from.
  ~RecordingDialog() override {
    Detach(static_cast<VX::PanelObserver&>(*this));
    ok_.Detach(*this);
    cancel_.Detach(*this);
  }

  void PanelOpened(const VX::PanelOpenEvent&) override { log_.push_back(Name() + " opened"); }
  // Logs the request even when it is refused. Each refusal uses up one of refusals_; after that
  // accepted is left as it came, which lets the close go through.
  void PanelCloseRequested(const VX::PanelCloseRequestEvent& event, bool* accepted) override {
    log_.push_back(Name() + " close " + std::to_string(event.GetResponse()));
    if (refusals_ > 0) {
      --refusals_;
      *accepted = false;
    }
  }
  void PanelClosed(const VX::PanelCloseEvent&) override { log_.push_back(Name() + " closed"); }
  void PanelIdle(const VX::PanelIdleEvent&) override { ++idles; }
  // The close request is posted before onClick runs. A dialog opened in onClick therefore runs and
  // closes while this request waits in the queue.
  void ButtonClicked(const VX::ButtonClickEvent& event) override {
    if (event.GetSource() == &ok_) PostCloseRequest(1);
    if (event.GetSource() == &cancel_) PostCloseRequest(2);
    if (onClick) onClick();
  }

  void RefuseCloses(int count) { refusals_ = count; }
  std::function<void()> onClick;
  int idles = 0;

 private:
  std::string Name() const { return std::to_string(GetResourceId()); }

  VX::Button ok_;
  VX::Button cancel_;
  std::vector<std::string>& log_;
  int refusals_ = 0;
};

class ModalDialogTest : public OVCTest::DialogTest {
 protected:
  OVCTest::TextResources resources_{kDialogLayouts};
  std::vector<std::string> log_;
};

TEST_F(ModalDialogTest, TwelveItemLayoutOpensAndOkEndsInvokeWithAccept) {
  RecordingDialog dialog(resources_.GetModule(), 500, log_);
  ASSERT_TRUE(dialog.IsValid());
  ASSERT_EQ(dialog.GetItemCount(), 12);
  // Starts false, so the test also fails when the script never runs.
  bool sawOpened = false;
  VX::Testing::OnDialog(500, [&](DialogDriver& d) {
    sawOpened = log_ == std::vector<std::string>{"500 opened"};
    EXPECT_EQ(d.Title(), QN::UniString("Twelve"));
    EXPECT_EQ(d.Text(3), QN::UniString("Choose a server:"));
    EXPECT_EQ(d.Text(12), QN::UniString("More Options"));
    EXPECT_EQ(d.RectOf(8), VX::Rect::FromSize(130, 104, 180, 23));
    d.Click(1);
  });

  // Returns true because the dialog closed with response 1; closing with 2 gives false.
  EXPECT_TRUE(dialog.Invoke());

  EXPECT_TRUE(sawOpened);
  EXPECT_EQ(dialog.GetResponse(), 1);
  EXPECT_EQ(log_, (std::vector<std::string>{"500 opened", "500 close 1", "500 closed"}));
  EXPECT_EQ(dialog.GetState(), VX::Panel::State::Closed);
}

TEST_F(ModalDialogTest, RefusedCloseKeepsTheDialogOpenUntilALaterCloseIsAccepted) {
  RecordingDialog dialog(resources_.GetModule(), 500, log_);
  // One refusal: the OK request meets it, and the later Cancel closes the dialog with response 2.
  dialog.RefuseCloses(1);
  VX::Testing::OnDialog(500, [&](DialogDriver& d) {
    d.Click(1);
    d.Pump();
    // The refused request was handled by the loop only after the script; the dialog is still there.
    EXPECT_TRUE(dialog.IsOpen());
    d.Click(2);
  });

  EXPECT_FALSE(dialog.Invoke());

  EXPECT_EQ(dialog.GetResponse(), 2);
  EXPECT_EQ(log_, (std::vector<std::string>{"500 opened", "500 close 1", "500 close 2", "500 closed"}));
}

TEST_F(ModalDialogTest, NestedModalDialogsUnwindInOrder) {
  RecordingDialog outer(resources_.GetModule(), 500, log_);
  // The inner dialog lives and dies within the click handler, and once its Invoke returns the
  // outer one is innermost again.
  outer.onClick = [&] {
    RecordingDialog inner(resources_.GetModule(), 501, log_);
    EXPECT_TRUE(inner.Invoke());
    EXPECT_EQ(VX::ModalDialog::GetInnermost(), &outer);
  };
  VX::Testing::OnDialog(500, [](DialogDriver& d) { d.Click(1); });
  // Scripts are found by dialog number, so both can be queued before the first dialog opens.
  VX::Testing::OnDialog(501, [&](DialogDriver& d) {
    EXPECT_EQ(VX::ModalDialog::GetInnermost()->GetResourceId(), 501);
    d.Click(1);
  });

  EXPECT_TRUE(outer.Invoke());

  // The outer close was posted before 501 opened, but it is handled after 501 has closed.
  EXPECT_EQ(log_, (std::vector<std::string>{"500 opened", "501 opened", "501 close 1", "501 closed", "500 close 1",
                                            "500 closed"}));
  EXPECT_EQ(VX::ModalDialog::GetInnermost(), nullptr);
}

TEST_F(ModalDialogTest, ScriptsForOneDialogAreUsedInTheOrderQueued) {
  // The two scripts end differently on purpose: taken in the wrong order, first would return true
  // and second false.
  VX::Testing::OnDialog(501, [](DialogDriver& d) { d.Click(2); });
  VX::Testing::OnDialog(501, [](DialogDriver& d) { d.Click(1); });
  RecordingDialog first(resources_.GetModule(), 501, log_);
  RecordingDialog second(resources_.GetModule(), 501, log_);

  EXPECT_FALSE(first.Invoke());
  EXPECT_TRUE(second.Invoke());
}

// A scoped script goes with its scope when its dialog did not open meanwhile, so the next dialog of that id runs
// the script queued after it; so does one queued for a panel class and taken over by its number. One that a dialog
// ran takes no other script with it when its scope ends.
TEST_F(ModalDialogTest, AScopedScriptGoesWithItsScopeUnlessADialogRanIt) {
  {
    // The scripts that must vanish click OK, and the ones that should run click Cancel. A leftover
    // would turn one of the false results below into true.
    const VX::Testing::ScopedScript unused(501, [](DialogDriver& d) { d.Click(1); });
    const VX::Testing::ScopedScript unusedForTheClass(
        VX::Testing::OnDialog<RecordingDialog>([](DialogDriver& d) { d.Click(1); }));
  }
  {
    const VX::Testing::ScopedScript used(501, [](DialogDriver& d) { d.Click(2); });
    RecordingDialog first(resources_.GetModule(), 501, log_);
    EXPECT_FALSE(first.Invoke());
    // Queued inside the scope of used but not owned by it, so it has to survive the brace. Were it
    // lost, Invoke would still return false, but strict mode would report an unscripted dialog.
    VX::Testing::OnDialog(501, [](DialogDriver& d) { d.Click(2); });
  }
  RecordingDialog second(resources_.GetModule(), 501, log_);

  EXPECT_FALSE(second.Invoke());
}

TEST_F(ModalDialogTest, IdleEventsReachOnlyPanelsThatEnabledThem) {
  RecordingDialog outer(resources_.GetModule(), 500, log_);
  // Despite the false argument this call turns idle events on for outer; inner never makes it and
  // gets none.
  outer.EnableIdleEvent(false);
  RecordingDialog inner(resources_.GetModule(), 501, log_);
  outer.onClick = [&] { inner.Invoke(); };
  VX::Testing::OnDialog(500, [](DialogDriver& d) { d.Click(1); });
  VX::Testing::OnDialog(501, [&](DialogDriver& d) {
    d.Idle(3);
    d.Click(1);
  });

  outer.Invoke();

  // At least 3, because the loop may go idle more often than the script asks.
  EXPECT_GE(outer.idles, 3);  // under the inner dialog too
  EXPECT_EQ(inner.idles, 0);
}

TEST_F(ModalDialogTest, StrictModeReportsAnUnscriptedDialogWithItsTextsAndCancelsIt) {
  VX::Testing::SetFailureHandler({});
  RecordingDialog dialog(resources_.GetModule(), 500, log_);

  EXPECT_FALSE(dialog.Invoke());

  std::vector<std::string> failures = VX::Testing::TakeFailures();
  ASSERT_EQ(failures.size(), 1u);
  // The report names the number, the title and the item texts, which tells a reader what dialog
  // came up.
  EXPECT_NE(failures[0].find("unscripted dialog 500 \"Twelve\""), std::string::npos) << failures[0];
  EXPECT_NE(failures[0].find("\"Identify yourself:\""), std::string::npos) << failures[0];
  EXPECT_EQ(dialog.GetResponse(), 2);
}

TEST_F(ModalDialogTest, AllowedDialogRunsUnscriptedUntilItClosesItself) {
  VX::Testing::AllowUnscripted(500);
  RecordingDialog dialog(resources_.GetModule(), 500, log_);
  // Nothing else would close this dialog. The task waits until Invoke runs the loop, when the
  // dialog is already open.
  QN::MessageLoop::GetInstance().Post(QN::RunnableTask::FromFunction([&dialog] { dialog.PostCloseRequest(1); }));

  EXPECT_TRUE(dialog.Invoke());
}

TEST_F(ModalDialogTest, WatchdogFailsAndCancelsADialogThatMakesNoProgress) {
  VX::Testing::SetFailureHandler({});
  VX::Testing::SetWatchdogLimit(std::chrono::milliseconds(50));
  RecordingDialog dialog(resources_.GetModule(), 500, log_);
  // An empty script still counts as one, so the failure is about missing progress and not about an
  // unscripted dialog.
  VX::Testing::OnDialog(500, [](DialogDriver&) {});  // nobody closes it

  EXPECT_FALSE(dialog.Invoke());

  std::vector<std::string> failures = VX::Testing::TakeFailures();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("dialog 500"), std::string::npos) << failures[0];
  EXPECT_NE(failures[0].find("no progress"), std::string::npos) << failures[0];
}

TEST_F(ModalDialogTest, WatchdogClosesADialogThatRefusesEvenItsCancel) {
  VX::Testing::SetFailureHandler({});
  VX::Testing::SetWatchdogLimit(std::chrono::milliseconds(30));
  RecordingDialog dialog(resources_.GetModule(), 500, log_);
  // Far more refusals than the watchdog will ask for, so its cancel cannot succeed.
  dialog.RefuseCloses(1000);
  VX::Testing::OnDialog(500, [](DialogDriver&) {});

  EXPECT_FALSE(dialog.Invoke());

  // One failure more than in the test above, where the cancel is accepted. The dialog closes in
  // spite of its refusal.
  EXPECT_EQ(VX::Testing::TakeFailures().size(), 2u);
  EXPECT_EQ(log_.back(), "500 closed");
}

TEST_F(ModalDialogTest, DriverRefusesWhatAPersonCannotDo) {
  VX::Testing::SetFailureHandler({});
  RecordingDialog dialog(resources_.GetModule(), 500, log_);
  // A second view of item 1. Disabling acts on the item itself, so the driver meets it although it
  // knows nothing of this view.
  VX::Button ok(dialog, 1);
  ok.Disable();
  VX::TextEdit user(dialog, 8);
  user.Hide();
  VX::Testing::OnDialog(500, [](DialogDriver& d) {
    d.Click(1);
    d.SetText(8, "anna");
    // Item 5 is a separator. After the three refused actions the click on Cancel works and ends
    // the dialog.
    d.Click(5);
    d.Click(2);
  });

  EXPECT_FALSE(dialog.Invoke());

  std::vector<std::string> failures = VX::Testing::TakeFailures();
  ASSERT_EQ(failures.size(), 3u);
  EXPECT_NE(failures[0].find("item 1 is disabled"), std::string::npos) << failures[0];
  EXPECT_NE(failures[1].find("item 8 is hidden"), std::string::npos) << failures[1];
  EXPECT_NE(failures[2].find("cannot be clicked"), std::string::npos) << failures[2];
  EXPECT_TRUE(user.GetText().IsEmpty());
}

TEST_F(ModalDialogTest, DialogUnderAModalOneCannotBeReached) {
  VX::Testing::SetFailureHandler({});
  RecordingDialog outer(resources_.GetModule(), 500, log_);
  outer.onClick = [&] {
    RecordingDialog inner(resources_.GetModule(), 501, log_);
    inner.Invoke();
  };
  VX::Testing::OnDialog(500, [](DialogDriver& d) { d.Click(1); });
  VX::Testing::OnDialog(501, [&](DialogDriver& d) {
    // Goes to the outer dialog while 501 is open. The click is refused, so outer is not cancelled
    // and still returns true from its first click.
    DialogDriver(outer).Click(2);
    d.Click(1);
  });

  EXPECT_TRUE(outer.Invoke());
  std::vector<std::string> failures = VX::Testing::TakeFailures();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("dialog 501 covers it"), std::string::npos) << failures[0];
}

// A dialog is its own observer; whether it detaches in its destructor or leaves that to the observer bases,
// and whichever base is destroyed first, nothing is called on a destroyed object (checked by the sanitizers).
class PanelFirstDialog : public VX::ModalDialog, public VX::PanelObserver, public VX::ButtonItemObserver {
 public:
  // Has no destructor that detaches, unlike RecordingDialog. On destruction ok_ goes first, then
  // the two observer bases, and ModalDialog last.
  explicit PanelFirstDialog(int64_t module) : VX::ModalDialog(module, 501), ok_(*this, 1) {
    Attach(static_cast<VX::PanelObserver&>(*this));
    ok_.Attach(*this);
  }
  void SourceDestroyed(QN::EventSource&) override { ++sourcesDestroyed; }
  int sourcesDestroyed = 0;

 private:
  VX::Button ok_;
};

// The reverse case: ModalDialog is the last base, so it is destroyed while the observer bases
// still exist.
class ObserverFirstDialog : public VX::PanelObserver, public VX::ButtonItemObserver, public VX::ModalDialog {
 public:
  explicit ObserverFirstDialog(int64_t module) : VX::ModalDialog(module, 501), ok_(*this, 1) {
    Attach(static_cast<VX::PanelObserver&>(*this));
    ok_.Attach(*this);
  }

 private:
  VX::Button ok_;
};

TEST_F(ModalDialogTest, DialogThatObservesItselfIsDestroyedSafelyInEitherBaseOrder) {
  { PanelFirstDialog dialog(resources_.GetModule()); }
  { ObserverFirstDialog dialog(resources_.GetModule()); }
  // There is no value to compare; getting here without a crash or a sanitizer report is the check.
  SUCCEED();
}

TEST_F(ModalDialogTest, ViewOfADestroyedPanelReportsItselfInvalid) {
  // Held by pointer so that the dialog can be destroyed while the view ok lives on.
  auto dialog = std::make_unique<RecordingDialog>(resources_.GetModule(), 500, log_);
  VX::Button ok(*dialog, 1);
  dialog.reset();
  EXPECT_FALSE(ok.IsValid());
  // Using the view after that throws instead of reading the destroyed item.
  EXPECT_THROW(ok.GetText(), QN::NullReferenceException);
}

TEST_F(ModalDialogTest, DialogWithoutLayoutIsNotValidAndNotShown) {
  // The resource has no dialog 999. The object is still built, but Invoke returns false without
  // opening it, so its state stays Built and does not become Closed.
  VX::ModalDialog dialog(resources_.GetModule(), 999);
  EXPECT_FALSE(dialog.IsValid());
  EXPECT_EQ(dialog.GetItemCount(), 0);
  EXPECT_FALSE(dialog.Invoke());
  EXPECT_EQ(dialog.GetState(), VX::Panel::State::Built);
}

TEST_F(ModalDialogTest, ItemOfTheWrongKindCannotBeViewedAsAnother) {
  RecordingDialog dialog(resources_.GetModule(), 500, log_);
  // Item 3 exists but is a lefttext, a wrong type; item 13 lies past the 12 items, a wrong
  // argument.
  EXPECT_THROW(VX::Button(dialog, 3), QN::IllegalTypeException);
  EXPECT_THROW(VX::Button(dialog, 13), QN::IllegalArgumentException);
}

class ClosingPalette : public VX::Palette, public VX::PanelObserver {
 public:
  // With a single observer base no cast is needed to choose the right Attach.
  explicit ClosingPalette(int64_t module) : VX::Palette(module, 502) { Attach(*this); }
  ~ClosingPalette() override { Detach(*this); }
  void PanelCloseRequested(const VX::PanelCloseRequestEvent&, bool* accepted) override { *accepted = allowClose; }
  void PanelClosed(const VX::PanelCloseEvent&) override { closed = true; }
  bool allowClose = true;
  bool closed = false;
};

TEST_F(ModalDialogTest, PaletteRunsItsScriptWhenShownAndClosesOnAnAcceptedRequest) {
  ClosingPalette palette(resources_.GetModule());
  bool scripted = false;
  // Runs within Show, since a palette has no Invoke. It closes nothing, so the palette is still
  // visible afterwards.
  VX::Testing::OnDialog(502, [&](DialogDriver& d) {
    scripted = true;
    EXPECT_EQ(d.Text(1), QN::UniString("Close"));
  });

  palette.Show();
  EXPECT_TRUE(scripted);
  EXPECT_TRUE(palette.IsVisible());

  palette.allowClose = false;
  // Sending asks the observer at once and returns its answer; posting, used below, leaves the
  // request to the loop.
  EXPECT_FALSE(palette.SendCloseRequest(2));
  EXPECT_TRUE(palette.IsVisible());

  palette.allowClose = true;
  palette.PostCloseRequest(2);
  // Show has long returned and no loop is running, so the posted request needs this pump to be
  // handled.
  DialogDriver(palette).Pump();
  EXPECT_TRUE(palette.closed);
  EXPECT_FALSE(palette.IsVisible());
}

}  // namespace
