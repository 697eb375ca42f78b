/*
 * Turns the callbacks of a connection test into records and list rows. TestStart opens a group,
 * TestCaseStart adds a test to it (or outside any group when none is open), TestCaseEnd settles
 * that test and TestEnd closes the group. Between callbacks, groupOpen_, currentGroup_ and
 * currentTest_ remember where the run stands, so the order of the calls matters. Records and rows
 * are joined only by the record's address, stored as the row's item value; drawing and clicks both
 * search by it. TestHasFinished tells the observers and then may open the error dialog.
 */
#include "ServerAccess/NetworkTestList.hpp"

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include <QN/UniString.hpp>
#include <VX/Icon.hpp>

#include "Base/UIUtilities.hpp"
#include "ServerAccess/NetworkErrorDialog.hpp"

namespace Orvane::Server::ManagementTool::GUI {

namespace {

constexpr int16_t kTextsList = 32108;
constexpr int16_t kTabWidthsText = 1;
// The case texts follow one another from here: a case of value 2 has text 2 + 2 = 4.
constexpr int16_t kFirstCaseText = 2;
constexpr int16_t kTestingText = 9;
constexpr int16_t kCancelledText = 10;
constexpr int16_t kDetailsText = 11;
constexpr int16_t kExternalText = 15;
constexpr int16_t kInternalText = 16;

constexpr VX::ResourceId kGroupIcon = 30000;
constexpr VX::ResourceId kPassedIcon = 32500;
constexpr VX::ResourceId kFailedIcon = 32501;
// The testing animation's frames have consecutive numbers, 32502 to 32509; SetNextTestingIcons
// steps through them and recognises a running test by them.
constexpr VX::ResourceId kFirstTestingIcon = 32502;
constexpr VX::ResourceId kLastTestingIcon = 32509;

constexpr short kFieldCount = NetworkTestList::kStatusField;
// The dialog library's centred justification, and the bold style of the group rows.
constexpr short kCentred = 256;
constexpr short kLeft = 0;
constexpr short kNoTruncation = 0;
constexpr short kGroupFontStyle = 16;

struct TabWidths {
  // These are widths, not positions; InitListBox adds them up.
  short marker = 24;
  short name = 300;
  short icon = 40;
};

// "w1:w2:w3"; the defaults unless all three read as whole numbers of the short range.
TabWidths ParseTabWidths(const std::string& text) {
  // Parsed into a local array, so a bad third number cannot leave the first two mixed with
  // defaults.
  short widths[3] = {};
  std::string_view rest(text);
  for (short& width : widths) {
    const size_t colon = rest.find(':');
    const std::string_view part = rest.substr(0, colon);
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), width);
    // An empty part, a number beyond short and trailing characters all fail: "24::40" and
    // "24:350x:40" both give the defaults.
    if (part.empty() || error != std::errc() || end != part.data() + part.size()) return {};
    // After the last colon the rest is empty, so "24:350" fails on its third part. Whatever
    // follows a third colon is not looked at.
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
  }
  return {widths[0], widths[1], widths[2]};
}

VX::Icon LibIcon(VX::ResourceId id) { return VX::Icon(id, OVC::GetLibResModule()); }

// The value is only compared, never turned back into a pointer, so a row whose record is gone
// simply matches nothing.
int64_t ValueOf(const void* record) { return static_cast<int64_t>(reinterpret_cast<intptr_t>(record)); }

// Drawing off and the scroll position kept while the rows change; one redraw at the end.
class RowChange {
 public:
  // The position is read before drawing stops and before the caller touches a row; the object must
  // therefore be made ahead of the change.
  explicit RowChange(VX::ListBox& list) : list_(list), scroll_(list.GetScrollPosition()) { list_.DisableDraw(); }
  ~RowChange() {
    // Put back while drawing is still off, so that the one redraw shows the rows at their old
    // place.
    if (scroll_ != 0) list_.SetScrollPosition(scroll_);
    list_.EnableDraw();
    list_.Redraw();
  }
  RowChange(const RowChange&) = delete;
  RowChange& operator=(const RowChange&) = delete;

 private:
  VX::ListBox& list_;
  short scroll_;
};

}  // namespace

NetworkTestList::NetworkTestList(VX::SingleSelListBox& listBox) : listBox_(listBox) {
  listBox_.Attach(static_cast<VX::ListBoxObserver&>(*this));
  // The colours are read from a temporary row, deleted again below, so the group shade follows the
  // list's own colours.
  const short row = listBox_.AppendItem();
  const Gfx::Color text = listBox_.GetItemColor(row);
  const Gfx::Color background = listBox_.GetItemBackgroundColor(row);
  // 93 parts background to 7 parts text: white 255 under black 0 gives 23715 / 100 = 237, a light
  // grey. The sum is worked out in int, so it does not overflow uint8_t.
  const auto blend = [](uint8_t back, uint8_t fore) { return static_cast<uint8_t>((93 * back + 7 * fore) / 100); };
  groupColor_ = Gfx::Color(blend(background.GetRed(), text.GetRed()), blend(background.GetGreen(), text.GetGreen()),
                           blend(background.GetBlue(), text.GetBlue()), 255);
  listBox_.DeleteItem(row);
}

NetworkTestList::~NetworkTestList() { listBox_.Detach(static_cast<VX::ListBoxObserver&>(*this)); }

void NetworkTestList::InitListBox() {
  listBox_.DisableDraw();
  listBox_.SetTabFieldCount(kFieldCount);
  const TabWidths widths = ParseTabWidths(OVC::GetLibResIndString(kTextsList, kTabWidthsText).ToUtf8());
  // Each field begins where the previous one ends: "24:350:40" gives borders at 24, 374 and 414.
  const short nameBegin = widths.marker;
  const short iconBegin = static_cast<short>(nameBegin + widths.name);
  const short statusBegin = static_cast<short>(iconBegin + widths.icon);
  listBox_.SetTabFieldProperties(kMarkerField, 0, nameBegin, kCentred, kNoTruncation, /*separator=*/false,
                                 /*status=*/true);
  listBox_.SetTabFieldProperties(kNameField, nameBegin, iconBegin, kLeft, kNoTruncation, /*separator=*/false,
                                 /*status=*/true);
  listBox_.SetTabFieldProperties(kIconField, iconBegin, statusBegin, kCentred, kNoTruncation, /*separator=*/false,
                                 /*status=*/true);
  listBox_.SetTabFieldProperties(kStatusField, statusBegin, listBox_.GetItemWidth(), kLeft, kNoTruncation,
                                 /*separator=*/false, /*status=*/true);
  listBox_.EnableDraw();
  listBox_.Redraw();
}

void NetworkTestList::ResizeTabFields(short dx) {
  const auto shifted = [dx](short position) { return static_cast<short>(position + dx); };
  // Begin and end of the icon field and the end of the name field move by the same dx, so the
  // fields stay adjacent; the marker field and the start of the name field stay put.
  listBox_.SetTabFieldBeginEndPosition(kStatusField, shifted(listBox_.GetTabFieldBeginPosition(kStatusField)),
                                       listBox_.GetItemWidth());
  listBox_.SetTabFieldBeginEndPosition(kIconField, shifted(listBox_.GetTabFieldBeginPosition(kIconField)),
                                       shifted(listBox_.GetTabFieldEndPosition(kIconField)));
  listBox_.SetTabFieldBeginEndPosition(kNameField, listBox_.GetTabFieldBeginPosition(kNameField),
                                       shifted(listBox_.GetTabFieldEndPosition(kNameField)));
}

QN::UniString NetworkTestList::GroupLabel(const QN::String& name) const {
  QN::UniString label = name.ToUniString();
  // The two checks are independent: an address in both lists carries both suffixes, the external
  // one first.
  if (GetExternalAddresses().Contains(name))
    label = QN::UniString::Printf("%T (%T)", label, OVC::GetLibResIndString(kTextsList, kExternalText));
  if (GetInternalAddresses().Contains(name))
    label = QN::UniString::Printf("%T (%T)", label, OVC::GetLibResIndString(kTextsList, kInternalText));
  return label;
}

bool NetworkTestList::AddTestGroup(const QN::String& name, TestStatus status, unsigned int& index) {
  index = static_cast<unsigned int>(groups_.GetSize());
  groups_.Push(TestItemGroup{status, name, index});
  // The row must hold the address of the stored record, not of the temporary pushed above, so the
  // reference is taken after the push.
  const TestItemGroup& group = groups_.GetLast();
  RowChange change(listBox_);
  const short row = listBox_.AppendItem();
  listBox_.SetTabItemIcon(row, kMarkerField, LibIcon(kGroupIcon));
  listBox_.SetTabItemText(row, kNameField, GroupLabel(name));
  listBox_.SetItemFontStyle(row, kGroupFontStyle);
  listBox_.SetItemBackgroundColor(row, groupColor_);
  listBox_.SetItemValue(row, ValueOf(&group));
  return true;
}

bool NetworkTestList::AddTest(unsigned int groupIndex, TestCase testCase, TestStatus status, unsigned short port,
                              unsigned int& index) {
  if (groupIndex >= groups_.GetSize()) return false;
  // The row is settled before the record is pushed, so a false return leaves no record without a
  // row. Tests of the last group go to the end: with 6 rows, row 7.
  short row = static_cast<short>(listBox_.GetItemCount() + 1);
  if (groupIndex + 1 < groups_.GetSize()) {
    // A test of an earlier group goes in just before the next group's row, which places it after
    // the tests its own group already has.
    row = FindRow(&groups_[groupIndex + 1]);
    if (row == 0) return false;
  }
  index = static_cast<unsigned int>(tests_.GetSize());
  tests_.Push(TestItem{testCase, status, port, index, static_cast<int>(groups_[groupIndex].id)});
  InsertTestRow(row, tests_.GetLast());
  return true;
}

bool NetworkTestList::AddSoloTest(TestCase testCase, TestStatus status, unsigned short port, unsigned int& index) {
  index = static_cast<unsigned int>(tests_.GetSize());
  tests_.Push(TestItem{testCase, status, port, index, -1});
  InsertTestRow(static_cast<short>(listBox_.GetItemCount() + 1), tests_.GetLast());
  return true;
}

void NetworkTestList::InsertTestRow(short row, const TestItem& test) {
  RowChange change(listBox_);
  // The list returns the row really used, and the texts below go there.
  row = listBox_.InsertItem(row);
  listBox_.SetTabItemText(row, kNameField, GetTestCaseText(test.testCase));
  // Must come before DrawTestStatus, which finds the row by this value.
  listBox_.SetItemValue(row, ValueOf(&test));
  DrawTestStatus(test);
}

short NetworkTestList::FindRow(const void* record) const {
  const int64_t value = ValueOf(record);
  for (short row = 1; row <= listBox_.GetItemCount(); ++row)
    if (listBox_.GetItemValue(row) == value) return row;
  // Rows count from 1, so 0 is free to mean "not found".
  return 0;
}

void NetworkTestList::DrawTestStatus(const TestItem& test) {
  const short row = FindRow(&test);
  if (row == 0) return;
  // Failed and Cancelled share this icon; only their status texts tell them apart.
  VX::ResourceId icon = kFailedIcon;
  // Stays empty for Passed, which clears the "Testing" text left in the row.
  QN::UniString text;
  switch (test.status) {
    case Passed:
      icon = kPassedIcon;
      break;
    case Failed:
      text = OVC::GetLibResIndString(kTextsList, kDetailsText);
      break;
    case Testing:
      icon = kFirstTestingIcon;
      text = OVC::GetLibResIndString(kTextsList, kTestingText);
      break;
    case Cancelled:
      text = OVC::GetLibResIndString(kTextsList, kCancelledText);
      break;
  }
  listBox_.SetTabItemIcon(row, kIconField, LibIcon(icon));
  listBox_.SetTabItemText(row, kStatusField, text);
}

bool NetworkTestList::SetTestStatus(unsigned int index, TestStatus status, unsigned short port) {
  // Also catches kNoTest, so the end of a case that was never added changes nothing.
  if (index >= tests_.GetSize()) return false;
  TestItem& test = tests_[index];
  test.status = status;
  test.port = port;
  RowChange change(listBox_);
  DrawTestStatus(test);
  return true;
}

bool NetworkTestList::SetTestGroupStatus(unsigned int index, TestStatus status) {
  if (index >= groups_.GetSize()) return false;
  groups_[index].status = status;
  return true;
}

bool NetworkTestList::GetSuccessfullTestList(QN::Array<QN::String>& names) const {
  names.Clear();
  for (const TestItemGroup& group : groups_)
    if (group.status == Passed) names.Push(group.name);
  return !names.IsEmpty();
}

void NetworkTestList::DeleteTestList() {
  // With no group open, a case that starts before the next TestStart becomes a row of its own.
  groupOpen_ = false;
  groups_.Clear();
  tests_.Clear();
  listBox_.DeleteAllItems();
}

void NetworkTestList::StopTest() {
  for (TestItemGroup& group : groups_)
    if (group.status == Testing) group.status = Cancelled;
  // A test's id is its index in tests_, which is what SetTestStatus expects. Tests that already
  // ended keep their result.
  for (const TestItem& test : tests_)
    if (test.status == Testing) SetTestStatus(test.id, Cancelled, 0);
  OVC::ConnectionTest::StopTest();
}

void NetworkTestList::SetNextTestingIcons() {
  for (short row = 1; row <= listBox_.GetItemCount(); ++row) {
    const VX::Icon icon = listBox_.GetTabItemIcon(row, kIconField);
    const VX::ResourceId id = icon.GetResourceId();
    if (id < kFirstTestingIcon || id > kLastTestingIcon) continue;
    // After 32509 the animation starts over at 32502.
    const VX::ResourceId next = id == kLastTestingIcon ? kFirstTestingIcon : static_cast<VX::ResourceId>(id + 1);
    listBox_.SetTabItemIcon(row, kIconField, VX::Icon(next, icon.GetResourceModule()));
  }
}

void NetworkTestList::ShowTestDetail() {
  // Tests outside a group count too: a failed solo test and one failed case in the group make two,
  // and no dialog opens.
  if (groups_.GetSize() > 1) return;
  const TestItem* failure = nullptr;
  for (const TestItem& test : tests_) {
    if (test.status != Failed) continue;
    if (failure != nullptr) return;
    failure = &test;
  }
  if (failure != nullptr) OpenErrorDialog(*failure);
}

void NetworkTestList::OpenErrorDialog(const TestItem& test) {
  NetworkErrorDialog dialog(test.testCase, test.port);
  dialog.Invoke();
}

QN::UniString NetworkTestList::GetTestCaseText(TestCase testCase) {
  if (testCase < BasicNetwork || testCase > OrvaneCommunication) return {};
  return OVC::GetLibResIndString(kTextsList, static_cast<int16_t>(kFirstCaseText + testCase));
}

void NetworkTestList::TestStart(const QN::String& address) {
  // An address tested again reuses its group: earlier test rows stay and the new ones follow them.
  const size_t existing = groups_.FindFirstIf([&address](const TestItemGroup& group) { return group.name == address; });
  if (existing != QN::MaxUIndex) {
    currentGroup_ = static_cast<unsigned int>(existing);
    groups_[existing].status = Testing;
  } else {
    AddTestGroup(address, Testing, currentGroup_);
  }
  groupOpen_ = true;
}

void NetworkTestList::TestCaseStart(TestCase testCase) {
  const bool added = groupOpen_ ? AddTest(currentGroup_, testCase, Testing, 0, currentTest_)
                                : AddSoloTest(testCase, Testing, 0, currentTest_);
  // A case that found no place has no row: its end must not land on the test started before it.
  if (!added) currentTest_ = kNoTest;
}

void NetworkTestList::TestCaseEnd(TestCase, bool passed, uint16_t detail) {
  // The detail is stored as the test's port, which OpenErrorDialog later hands to the dialog.
  SetTestStatus(currentTest_, passed ? Passed : Failed, detail);
}

void NetworkTestList::TestEnd(const QN::String&, bool passed) {
  // Without an open group there is nothing to settle, so a stray end cannot overwrite a finished
  // group's status.
  if (!groupOpen_ || currentGroup_ >= groups_.GetSize()) return;
  groups_[currentGroup_].status = passed ? Passed : Failed;
  groupOpen_ = false;
}

void NetworkTestList::TestHasFinished() {
  // Observers come first because the dialog opened afterwards is modal and would hold up their
  // news until it closed.
  NotifyObservers<NetworkTestListObserver>(
      [this](NetworkTestListObserver& observer) { observer.TestHasFinished(*this); });
  ShowTestDetail();
}

const NetworkTestList::TestItem* NetworkTestList::FindTestOfRow(short row) const {
  const int64_t value = listBox_.GetItemValue(row);
  for (const TestItem& test : tests_)
    if (ValueOf(&test) == value) return &test;
  return nullptr;
}

void NetworkTestList::ListBoxClicked(const VX::ListBoxClickEvent& event) {
  if (event.GetSource() != &listBox_) return;
  const int x = event.GetMouseOffset().x;
  for (short field = 1; field <= listBox_.GetTabFieldCount(); ++field) {
    // Both borders are excluded, so a click exactly on one belongs to no field.
    if (!(listBox_.GetTabFieldBeginPosition(field) < x && x < listBox_.GetTabFieldEndPosition(field))) continue;
    if (field != kStatusField || IsTestOnProgress()) return;
    const short row = event.GetListItem();
    if (row < 1 || row > listBox_.GetItemCount()) return;
    const TestItem* test = FindTestOfRow(row);
    // Group rows yield null here, and tests that passed or were cancelled have no details to open.
    if (test != nullptr && test->status == Failed) OpenErrorDialog(*test);
    return;
  }
}

}  // namespace Orvane::Server::ManagementTool::GUI
