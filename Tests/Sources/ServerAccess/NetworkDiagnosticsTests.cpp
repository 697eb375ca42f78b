/*
 * Checks the network diagnostic dialog, its result list, the error details dialog and the link
 * file type, without starting a connection test. A dialog test registers a script with OnDialog
 * before it calls Invoke; the script runs while the dialog is open and has to close it so that
 * Invoke returns. List tests go through WithList, where a test stands in for the engine: it calls
 * the list's start and end callbacks in the order of a run and compares the rows that result.
 * Tests that need other texts replace the library's resource module before they open a dialog, and
 * their fixture puts the library's own back.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <FTM/FileType.hpp>
#include <IO/Location.hpp>
#include <OVCTest/LibraryResourcesTest.hpp>
#include <QN/Array.hpp>
#include <QN/Clock.hpp>
#include <QN/String.hpp>
#include <RS/RSModuleDescription.hpp>
#include <RS/ResourceManager.hpp>
#include <VX/ListBox.hpp>
#include <VX/ModalDialog.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/Driver.hpp>

#include "Base/LibResources.hpp"
#include "Base/UIUtilities.hpp"
#include "NetworkDiagnosticsTestSupport.hpp"
#include "ServerAccess/NetworkDiagnosticDialog.hpp"
#include "ServerAccess/NetworkErrorDialog.hpp"
#include "ServerAccess/NetworkTestList.hpp"
#include "ServerAccess/OpenServerShortcutDialog.hpp"

namespace Orvane::Server::ManagementTool::GUI {
namespace {

using OVC::ConnectionTest;
using VX::Testing::DialogDriver;
using namespace NetworkDiagnosticsTestSupport;

// The list with the engine's callbacks open to the test, which plays a run through them.
class ScriptedList : public NetworkTestList {
 public:
  using NetworkTestList::NetworkTestList;
  using NetworkTestList::TestCaseEnd;
  using NetworkTestList::TestCaseStart;
  using NetworkTestList::TestEnd;
  using NetworkTestList::TestHasFinished;
  using NetworkTestList::TestStart;

  // One address: its group, then the cases given with their outcome and port.
  void PlayAddress(const char* address, const std::vector<std::pair<TestCase, uint16_t>>& cases, bool passed) {
    // Both calls take the same address, and the cases in between belong to the group that
    // TestStart selects.
    TestStart(address);
    for (const auto& [testCase, failedPort] : cases) {
      TestCaseStart(testCase);
      // The port doubles as the outcome: 0 means passed, any other value means failed on that
      // port. {RoutesToServer, 2} is therefore a failure. A failure with port 0 can't be written
      // this way and needs a direct call of TestCaseEnd.
      TestCaseEnd(testCase, failedPort == 0, failedPort);
    }
    // The group's result comes from the caller and isn't derived from the cases, so a group can
    // end as failed although its cases passed.
    TestEnd(address, passed);
  }
};

// A plain dialog 32500 on screen with a scripted list over its result list; `play` acts on both.
void WithList(const std::function<void(DialogDriver&, ScriptedList&)>& play) {
  // The script is registered first because Invoke below returns only after the dialog has closed.
  // `play` is captured by reference, which holds because the script runs within that Invoke.
  VX::Testing::OnDialog(Diagnostic::kDialogId, [&play](DialogDriver& d) {
    // Box and list live inside the script, so neither outlives the open dialog they draw into.
    VX::SingleSelListBox box(d.GetPanel(), Diagnostic::kResultList);
    ScriptedList list(box);
    list.InitListBox();
    play(d, list);
    // Closing here spares each `play` from doing it; without it Invoke would not return.
    d.Close(VX::kCancel);
  });
  VX::ModalDialog dialog(OVC::GetLibResModule(), Diagnostic::kDialogId);
  dialog.Invoke();
}

class NetworkDiagnosticsTest : public OVCTest::LibraryResourcesTest {};

// Runs the error dialog once per test case, and once with the value 7, which has no case text: the
// title is then just the suffix " has failed" and no explanation shows.
TEST_F(NetworkDiagnosticsTest, TheErrorDialogNamesTheFailedCaseAndExplainsIt) {
  struct Row {
    ConnectionTest::TestCase testCase;
    const char* title;
    short shown;  // 0: no explanation
    const char* start;
  };
  const std::vector<Row> rows = {
      {ConnectionTest::BasicNetwork, "Basic Network has failed", ErrorDetails::kFirstExplanationText,
       "Network connection is not available."},
      {ConnectionTest::ResolveDns, "Resolve DNS has failed", ErrorDetails::kFirstExplanationText + 1, "DNS Error."},
      {ConnectionTest::BasicCommunication, "Basic Communication has failed", ErrorDetails::kFirstExplanationText + 2,
       "The server is not accessible"},
      {ConnectionTest::RoutesToServer, "Checking Routes to Server has failed", ErrorDetails::kFirstExplanationText + 3,
       "Local or network firewall"},
      {ConnectionTest::OrvaneCommunication, "Orvane Communication has failed", ErrorDetails::kLastExplanationText,
       "Cannot connect to the server on our dedicated ports. A firewall or other software or hardware appliance is "
       "blocking the traffic on the following port:  5001. Please check your firewall settings."},
      {static_cast<ConnectionTest::TestCase>(7), " has failed", 0, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.title);
    VX::Testing::OnDialog(ErrorDetails::kDialogId, [&row](DialogDriver& d) {
      EXPECT_EQ(d.Title().ToUtf8(), "Error Details");
      EXPECT_EQ(d.Text(ErrorDetails::kTitleText).ToUtf8(), row.title);
      // Walks the whole range of explanation items, so an explanation left visible by mistake
      // fails as well as a missing one. With `shown` 0 no item matches and all must be hidden.
      for (short item = ErrorDetails::kFirstExplanationText; item <= ErrorDetails::kLastExplanationText; ++item)
        EXPECT_EQ(d.IsVisible(item), item == row.shown) << item;
      if (row.shown != 0) {
        // rfind with position 0 can match only at the very start, so a result of 0 means "begins
        // with" and the rest of the explanation is left unchecked.
        EXPECT_EQ(d.Text(row.shown).ToUtf8().rfind(row.start, 0), 0u) << d.Text(row.shown).ToUtf8();
      }
      // Help has to be clicked while the dialog is still open; the anchor it records is read after
      // Invoke.
      d.Click(ErrorDetails::kHelpButton);
      d.Click(ErrorDetails::kCloseButton);
    });
    // Every row gets port 5001, but among the expected beginnings only the Orvane Communication
    // one contains it, filled into its text.
    NetworkErrorDialog dialog(row.testCase, 5001);
    EXPECT_TRUE(dialog.Invoke());
    ASSERT_FALSE(VX::Testing::GetHelpAnchors().empty());
    // The newest anchor is the one for this row. It joins the dialog's anchor and that of the
    // visible explanation with "-"; without an explanation it ends in the bare "-".
    EXPECT_EQ(
        VX::Testing::GetHelpAnchors().back(),
        dialog.GetAnchor() + QN::UniString("-") + (row.shown == 0 ? QN::UniString() : dialog.GetItemAnchor(row.shown)));
  }
}

TEST_F(NetworkDiagnosticsTest, TheLinkFileTypeComesFromTheLibrarysTexts) {
  QN::String description;
  QN::String extension;
  unsigned int first = 0;
  unsigned int second = 0;
  OpenServerShortcutDialog::GetShortcutFileType(description, extension, first, second);
  EXPECT_EQ(description.ToUtf8(), "Velmo Server Link");
  EXPECT_EQ(extension.ToUtf8(), "ovlink");
  // First character in the most significant byte, then in host order as resources store numbers.
  EXPECT_EQ(first, RSSwapInt32ToHost(uint32_t{'Q'} << 24 | uint32_t{'N'} << 16 | uint32_t{'S'} << 8 | 'M'));
  // A code takes four characters, so a space fills the lowest byte after the three letters:
  // 0x53534320 before the swap.
  EXPECT_EQ(second, RSSwapInt32ToHost(uint32_t{'S'} << 24 | uint32_t{'S'} << 16 | uint32_t{'C'} << 8 | ' '));
}

// An empty dialog can neither test nor accept. Typing an address unlocks the test button alone,
// and cancelling yields no address although "srv1" was typed.
TEST_F(NetworkDiagnosticsTest, WithoutAPresetNothingIsTestedAndNothingCanBeAccepted) {
  VX::Testing::OnDialog(Diagnostic::kDialogId, [](DialogDriver& d) {
    EXPECT_TRUE(d.IsChecked(Diagnostic::kTypedRadio));
    EXPECT_FALSE(d.IsChecked(Diagnostic::kLinkFileRadio));
    EXPECT_TRUE(d.Rows(Diagnostic::kResultList).empty());
    EXPECT_EQ(d.Text(Diagnostic::kTestButton).ToUtf8(), "Test again");
    EXPECT_FALSE(d.IsEnabled(Diagnostic::kTestButton));
    EXPECT_FALSE(d.IsEnabled(Diagnostic::kOkButton));
    EXPECT_FALSE(d.IsVisible(Diagnostic::kServerNameEdit));
    EXPECT_FALSE(d.IsVisible(Diagnostic::kFixedPortEdit));
    // The accept by the keyboard is refused: the dialog stays.
    d.Close(VX::kAccept);
    EXPECT_TRUE(d.GetPanel().IsOpen());
    d.SetText(Diagnostic::kAddressEdit, u"srv1");
    EXPECT_TRUE(d.IsEnabled(Diagnostic::kTestButton));
    EXPECT_FALSE(d.IsEnabled(Diagnostic::kOkButton));
    d.Close(VX::kCancel);
  });
  NetworkDiagnosticDialog dialog;
  EXPECT_FALSE(dialog.Invoke());
  EXPECT_TRUE(dialog.GetAvailableServerAddress().IsEmpty());
}

TEST_F(NetworkDiagnosticsTest, BrowseOffersLinkFilesAndStartsNoTest) {
  const IO::Location file = IO::LocationFromPath(u"/tmp/links/office.ovlink");
  // The expected text is converted from the location, so the comparison doesn't depend on how the
  // platform spells the path.
  QN::UniString path;
  file.ToPath(path);
  // The answer must be waiting before the click on Browse, which opens the file dialog.
  VX::Testing::AnswerFileDialog(file);
  VX::Testing::OnDialog(Diagnostic::kDialogId, [&](DialogDriver& d) {
    d.Click(Diagnostic::kBrowseButton);
    EXPECT_EQ(d.Text(Diagnostic::kLinkFilePath), path);
    EXPECT_TRUE(d.IsChecked(Diagnostic::kTypedRadio)) << "the selection stays";
    EXPECT_TRUE(d.Rows(Diagnostic::kResultList).empty());
    EXPECT_EQ(d.Text(Diagnostic::kTestButton).ToUtf8(), "Test again");
    // The typed address is still the selected source and is empty, so the chosen link file does
    // not enable the button until its radio is selected.
    EXPECT_FALSE(d.IsEnabled(Diagnostic::kTestButton));
    d.SelectRadio(Diagnostic::kLinkFileRadio);
    EXPECT_TRUE(d.IsEnabled(Diagnostic::kTestButton));
    // Typing while the link file is the source leaves the typed address alone.
    d.SetText(Diagnostic::kAddressEdit, u"srv1");
    d.SelectRadio(Diagnostic::kTypedRadio);
    // A disabled button is the evidence here: had "srv1" become the typed address, selecting that
    // source would enable the test.
    EXPECT_FALSE(d.IsEnabled(Diagnostic::kTestButton));
    d.Close(VX::kCancel);
  });
  NetworkDiagnosticDialog dialog;
  dialog.Invoke();
  // An assertion rather than an expectation, because the next line reads the first record.
  ASSERT_EQ(VX::Testing::GetFileDialogs().size(), 1u);
  const VX::Testing::FileDialogRecord& record = VX::Testing::GetFileDialogs()[0];
  EXPECT_EQ(record.type, VX::FileDialog::OpenFile);
  ASSERT_EQ(record.filters.size(), 1u);
  EXPECT_EQ(record.filters[0].description.ToUtf8(), "Velmo Server Link");
  EXPECT_EQ(record.filters[0].extensions, std::vector<QN::UniString>{u"ovlink"});
}

TEST_F(NetworkDiagnosticsTest, RowsFollowTheRunAndTheAddressListsNameTheGroups) {
  WithList([](DialogDriver& d, ScriptedList& list) {
    // The first list holds the external addresses, the second the internal ones. "both" is in each
    // and so gets both labels, External first.
    list.SetAddresses({"both", "outside"}, {"inside", "both"});
    // No address has been started yet, so this case gets a row above all groups.
    list.TestCaseStart(ConnectionTest::BasicNetwork);
    EXPECT_EQ(RowsOf(d), Rows{"Basic Network | Testing | 32502"});
    list.TestCaseEnd(ConnectionTest::BasicNetwork, true, 0);
    list.PlayAddress("inside", {{ConnectionTest::BasicCommunication, 0}, {ConnectionTest::OrvaneCommunication, 0}},
                     true);
    list.PlayAddress("both", {{ConnectionTest::ResolveDns, 0}, {ConnectionTest::RoutesToServer, 2}}, false);
    list.PlayAddress("outside", {}, true);
    // The 0 on group rows is their status icon; a group carries its icon in the first field
    // instead, as the check of icons[0] below shows.
    EXPECT_EQ(RowsOf(d),
              (Rows{"Basic Network |  | 32500", "inside (Internal) |  | 0", "Basic Communication |  | 32500",
                    "Orvane Communication |  | 32500", "both (External) (Internal) |  | 0", "Resolve DNS |  | 32500",
                    "Checking Routes to Server | Details... | 32501", "outside (External) |  | 0"}));
    EXPECT_EQ(d.Rows(Diagnostic::kResultList)[1].icons[0].GetResourceId(), 30000);
    EXPECT_EQ(d.Rows(Diagnostic::kResultList)[1].fontStyle, 16);
    // A test added to an earlier group goes before the next group's row.
    unsigned int index = 0;
    // Group 0 has its own row 1 and cases in rows 2 and 3, counted from 0. The new case takes row
    // 4 and pushes "both" down to 5.
    EXPECT_TRUE(list.AddTest(0, ConnectionTest::RoutesToServer, NetworkTestList::Passed, 0, index));
    EXPECT_EQ(RowsOf(d)[4], "Checking Routes to Server |  | 32500");
    // The groups are 0 to 2, so 3 is out of range, as is test 99. Such calls return false and
    // leave the nine rows as they are: eight from the run and the one just added.
    EXPECT_FALSE(list.AddTest(3, ConnectionTest::RoutesToServer, NetworkTestList::Passed, 0, index));
    EXPECT_FALSE(list.SetTestStatus(99, NetworkTestList::Failed, 0));
    EXPECT_FALSE(list.SetTestGroupStatus(3, NetworkTestList::Failed));
    EXPECT_EQ(d.Rows(Diagnostic::kResultList).size(), 9u);
    // The passed groups by their addresses, not their labels.
    QN::Array<QN::String> passed;
    EXPECT_TRUE(list.GetSuccessfullTestList(passed));
    EXPECT_EQ(passed, (QN::Array<QN::String>{"inside", "outside"}));
    list.DeleteTestList();
    EXPECT_TRUE(d.Rows(Diagnostic::kResultList).empty());
    // `passed` still holds the two addresses from before; with nothing to report the call has to
    // empty it as well as return false.
    EXPECT_FALSE(list.GetSuccessfullTestList(passed));
    EXPECT_TRUE(passed.IsEmpty());
  });
}

// A case that cannot be added (its group's successor lost its row) has no row to end: its end changes no
// other test.
TEST_F(NetworkDiagnosticsTest, TheEndOfACaseThatFoundNoPlaceChangesNoOtherTest) {
  WithList([](DialogDriver& d, ScriptedList& list) {
    list.PlayAddress("srv1", {{ConnectionTest::ResolveDns, 0}}, true);
    list.PlayAddress("srv2", {{ConnectionTest::ResolveDns, 0}}, true);
    VX::SingleSelListBox box(d.GetPanel(), Diagnostic::kResultList);
    // Items count from 1 here, while RowsOf counts from 0: the rows are srv1, its case, srv2, its
    // case. Deleting through a second box on the same control leaves the list's own record of the
    // group in place.
    box.DeleteItem(3);  // the row of group "srv2"
    const Rows before = RowsOf(d);
    // Starting a known address again selects its group and adds no row, as the comparison with
    // `before` requires.
    list.TestStart("srv1");
    list.TestCaseStart(ConnectionTest::RoutesToServer);
    list.TestCaseEnd(ConnectionTest::RoutesToServer, false, 2);
    EXPECT_EQ(RowsOf(d), before);
    // The last test belongs to srv2. Had the failure been applied to it for want of a row of its
    // own, its status would now be Failed.
    EXPECT_EQ(list.GetTests().GetLast().status, NetworkTestList::Passed) << "srv2's test keeps its status";
  });
}

TEST_F(NetworkDiagnosticsTest, StoppingCancelsTheTestingRowsAndTheAnimationCyclesTheirIcons) {
  WithList([](DialogDriver& d, ScriptedList& list) {
    list.TestCaseStart(ConnectionTest::BasicNetwork);
    list.TestCaseEnd(ConnectionTest::BasicNetwork, true, 0);
    list.TestStart("srv1");
    list.TestCaseStart(ConnectionTest::ResolveDns);
    // Called directly because PlayAddress would read port 0 as a pass.
    list.TestCaseEnd(ConnectionTest::ResolveDns, false, 0);
    list.TestCaseStart(ConnectionTest::RoutesToServer);
    // The icons run from 32502 to 32509, eight in all. Seven steps reach the last one and the
    // eighth wraps round to the first.
    for (int frame = 0; frame < 7; ++frame) list.SetNextTestingIcons();
    EXPECT_EQ(RowsOf(d)[3], "Checking Routes to Server | Testing | 32509");
    list.SetNextTestingIcons();
    EXPECT_EQ(RowsOf(d)[3], "Checking Routes to Server | Testing | 32502");
    list.StopTest();
    // Only the row still testing changes; finished rows keep their outcome. Cancelled shares the
    // icon 32501 with failed, so the text alone tells them apart.
    EXPECT_EQ(RowsOf(d), (Rows{"Basic Network |  | 32500", "srv1 |  | 0", "Resolve DNS | Details... | 32501",
                               "Checking Routes to Server | Cancelled | 32501"}));
    // srv1 never got its TestEnd, so stopping cancels the group too.
    EXPECT_EQ(list.GetGroups()[0].status, NetworkTestList::Cancelled);
  });
}

TEST_F(NetworkDiagnosticsTest, TheEndOfARunExplainsASingleFailureOfAtMostOneAddress) {
  struct Row {
    const char* name;
    std::vector<const char*> addresses;
    std::vector<std::pair<ConnectionTest::TestCase, uint16_t>> cases;
    bool opens;
  };
  // The second row ends its address as failed with no failed case and still expects no dialog:
  // failed cases count, not the group's result.
  const std::vector<Row> rows = {
      {"one failure",
       {"srv1"},
       {{ConnectionTest::BasicCommunication, 0}, {ConnectionTest::OrvaneCommunication, 5001}},
       true},
      {"no failure", {"srv1"}, {{ConnectionTest::OrvaneCommunication, 0}}, false},
      {"two failures",
       {"srv1"},
       {{ConnectionTest::RoutesToServer, 2}, {ConnectionTest::OrvaneCommunication, 5001}},
       false},
      {"one failure over two addresses", {"srv1", "srv2"}, {{ConnectionTest::OrvaneCommunication, 5001}}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string title;
    // A script is registered only where the dialog is expected, and `title` stays empty if it
    // never runs.
    if (row.opens)
      VX::Testing::OnDialog(ErrorDetails::kDialogId, [&title](DialogDriver& e) {
        title = e.Text(ErrorDetails::kTitleText).ToUtf8();
        e.Click(ErrorDetails::kCloseButton);
      });
    WithList([&row](DialogDriver&, ScriptedList& list) {
      // The first address with the row's cases; any further one passes.
      list.PlayAddress(row.addresses[0], row.cases, false);
      for (size_t i = 1; i < row.addresses.size(); ++i)
        list.PlayAddress(row.addresses[i], {{ConnectionTest::OrvaneCommunication, 0}}, true);
      // The explanation opens from within this call, on top of the list's dialog that is still on
      // screen.
      list.TestHasFinished();
    });
    EXPECT_EQ(title, row.opens ? "Orvane Communication has failed" : "");
  }
}

TEST_F(NetworkDiagnosticsTest, OnlyTheStatusTextOfAFailedTestOpensItsExplanation) {
  std::string title;
  VX::Testing::OnDialog(ErrorDetails::kDialogId, [&title](DialogDriver& e) {
    title = e.Text(ErrorDetails::kTitleText).ToUtf8();
    e.Click(ErrorDetails::kCloseButton);
  });
  WithList([](DialogDriver& d, ScriptedList& list) {
    list.PlayAddress("srv1", {{ConnectionTest::ResolveDns, 0}, {ConnectionTest::RoutesToServer, 2}}, false);
    // Status fields begin at 24 + 350 + 40: the name field, the group row and a passed row do nothing (a
    // second error dialog would have no script).
    d.ClickRow(Diagnostic::kResultList, 3, 100);
    d.ClickRow(Diagnostic::kResultList, 1, 430);
    d.ClickRow(Diagnostic::kResultList, 2, 430);
    // Row 3, counted from 1, is the failed case, and 430 lies past 414 in its status field. The
    // run was never finished with TestHasFinished, so only this click can open the explanation.
    d.ClickRow(Diagnostic::kResultList, 3, 430);
  });
  EXPECT_EQ(title, "Checking Routes to Server has failed");
}

// The library's resources with texts of the list's string list 32108 replaced.
class ReplacedTextsTest : public NetworkDiagnosticsTest {
 protected:
  // Text `index` (1-based) becomes `text`.
  void UseText(size_t index, const char* text) {
    // Starts from a fresh copy of the library's texts on each call, so a second call drops the
    // text replaced by the first.
    RSModuleDescription description = OVC::Inner::MakeLibResourceDescription();
    description.stringLists[32108][index - 1] = text;
    // The previous replacement is removed before the next is added, which keeps at most one
    // registered.
    RSRemoveModule(replaced);
    replaced = RSAddModule(description);
    OVC::Inner::SetLibResModule(replaced);
  }
  void TearDown() override {
    // The library's module goes back in use before the replacement is removed, so the module in
    // use isn't one that is gone.
    OVC::Inner::SetLibResModule(library);
    RSRemoveModule(replaced);
    NetworkDiagnosticsTest::TearDown();
  }
  void SetUp() override {
    NetworkDiagnosticsTest::SetUp();
    // Remembers the module in use after the base set-up, for TearDown to restore.
    library = OVC::GetLibResModule();
  }

  int64_t library = 0;
  // 0 until the first call of UseText.
  int64_t replaced = 0;
};

// Other tab widths for the result list.
class TabWidthsTest : public ReplacedTextsTest {
 protected:
  // The widths are the first text of the same string list that holds the case names, written as
  // "marker:name:icon".
  void UseTabWidths(const char* widths) { UseText(1, widths); }
};

// A case text beyond the 8-bit code page reaches the error dialog's title and its row as it stands.
TEST_F(ReplacedTextsTest, TheErrorDialogsTitleKeepsACaseTextBeyondAscii) {
  // Text 3 is the name of the Resolve DNS case, used by both the error dialog and the list.
  UseText(3, "Résolution DNS — 名前解決");
  std::string title;
  VX::Testing::OnDialog(ErrorDetails::kDialogId, [&title](DialogDriver& d) {
    title = d.Text(ErrorDetails::kTitleText).ToUtf8();
    d.Click(ErrorDetails::kCloseButton);
  });
  NetworkErrorDialog(ConnectionTest::ResolveDns, 5001).Invoke();
  EXPECT_EQ(title, "Résolution DNS — 名前解決 has failed");
  WithList([](DialogDriver& d, ScriptedList& list) {
    list.TestCaseStart(ConnectionTest::ResolveDns);
    EXPECT_EQ(RowsOf(d), Rows{"Résolution DNS — 名前解決 | Testing | 32502"}) << "and so does its row";
  });
}

TEST_F(TabWidthsTest, WidthsThatDoNotReadAsThreeNumbersFallBackToTheDefaults) {
  struct Row {
    const char* widths;
    std::vector<short> ends;  // of fields 1 to 3
  };
  // Ends are running sums of the widths: 24:350:40 gives 24, 24 + 350 = 374 and 374 + 40 = 414.
  // The defaults are 24, 300 and 40, hence 24, 324 and 364. They replace the whole text, not just
  // the bad part: "24:350" loses its valid 350 too. 99999 is a number but is refused, being more
  // than a short can hold.
  const std::vector<Row> rows = {
      {"24:350:40", {24, 374, 414}},   {"10:20:30", {10, 30, 60}}, {"", {24, 324, 364}},
      {"24:350", {24, 324, 364}},      {"a:b:c", {24, 324, 364}},  {"24:350:4x", {24, 324, 364}},
      {"24:99999:40", {24, 324, 364}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.widths);
    UseTabWidths(row.widths);
    WithList([&row](DialogDriver& d, ScriptedList&) {
      VX::SingleSelListBox box(d.GetPanel(), Diagnostic::kResultList);
      // A failed assertion leaves only this lambda, so WithList still closes the dialog.
      ASSERT_EQ(box.GetTabFieldCount(), 4);
      EXPECT_EQ(box.GetTabFieldBeginPosition(NetworkTestList::kMarkerField), 0);
      // Each field has to begin exactly where the one before it ends, with no gap or overlap.
      for (short field = NetworkTestList::kMarkerField; field <= NetworkTestList::kIconField; ++field) {
        EXPECT_EQ(box.GetTabFieldEndPosition(field), row.ends[field - 1]) << field;
        EXPECT_EQ(box.GetTabFieldBeginPosition(static_cast<short>(field + 1)), row.ends[field - 1]) << field;
      }
      // The status field has no width of its own in the text; it takes what is left up to the
      // right edge.
      EXPECT_EQ(box.GetTabFieldEndPosition(NetworkTestList::kStatusField), box.GetItemWidth());
    });
  }
}

TEST_F(NetworkDiagnosticsTest, ResizingWidensTheAddressColumnAndKeepsTheStatusAtTheRightEdge) {
  VX::Testing::OnDialog(Diagnostic::kDialogId, [](DialogDriver& d) {
    VX::SingleSelListBox box(d.GetPanel(), Diagnostic::kResultList);
    const short width = box.GetItemWidth();
    // With the library's widths the name field ends at 24 + 350 = 374. All of the extra 100 goes
    // to it, so it ends at 474, the icon field keeps its 40 and ends at 514, and the status field
    // moves along with the edge at an unchanged width.
    d.Resize(100, 40);
    EXPECT_EQ(box.GetItemWidth(), width + 100);
    EXPECT_EQ(box.GetTabFieldEndPosition(NetworkTestList::kNameField), 474);
    EXPECT_EQ(box.GetTabFieldBeginPosition(NetworkTestList::kIconField), 474);
    EXPECT_EQ(box.GetTabFieldEndPosition(NetworkTestList::kIconField), 514);
    EXPECT_EQ(box.GetTabFieldBeginPosition(NetworkTestList::kStatusField), 514);
    EXPECT_EQ(box.GetTabFieldEndPosition(NetworkTestList::kStatusField), box.GetItemWidth());
    EXPECT_EQ(d.RectOf(Diagnostic::kOkButton).GetTopLeft(), (VX::Point{565, 438}));
    EXPECT_EQ(d.RectOf(Diagnostic::kResultList).GetHeight(), 210);
    EXPECT_EQ(d.RectOf(Diagnostic::kLowerSeparator).GetTop(), 428);
    d.Close(VX::kCancel);
  });
  NetworkDiagnosticDialog dialog;
  dialog.Invoke();
}

}  // namespace
}  // namespace Orvane::Server::ManagementTool::GUI
