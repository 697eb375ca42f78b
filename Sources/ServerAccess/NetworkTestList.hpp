#pragma once

#include <cstdint>

#include <Gfx/Color.hpp>
#include <QN/Array.hpp>
#include <QN/EventSource.hpp>
#include <QN/String.hpp>
#include <VX/ListBox.hpp>
#include <VX/ListBoxObserver.hpp>

#include "ServerAccess/ConnectionTest.hpp"
#include "ServerAccess/NetworkTestListObserver.hpp"

namespace Orvane::Server::ManagementTool::GUI {

// The connection test shown while it runs, in a single-selection list box of four tab fields: the
// computer-wide "Basic Network" test as a row of its own, then per tested address a group row (marker icon
// and the address, with "(External)" and "(Internal)" when the engine's lists hold it) followed by one row
// per test case with a status icon and a status text ("Testing" with an animated icon, "Cancelled", or
// "Details..." for a failure). A click on "Details..." after the run opens the error dialog for that test;
// a run over at most one address that ends with exactly one failure opens it by itself, after the observers
// heard that the run ended.
//
// Every row carries the address of its record as its item value; records live in stable arrays, so the
// value stays valid until DeleteTestList empties both.
//
// Thread rules: user-interface thread only. The engine delivers its callbacks on the message loop.
class NetworkTestList : public VX::ListBoxObserver, public OVC::ConnectionTest, public QN::EventSource {
 public:
  enum TestStatus { Passed = 0, Failed = 1, Testing = 2, Cancelled = 3 };
  // The list's tab fields, left to right.
  enum TabField : short { kMarkerField = 1, kNameField = 2, kIconField = 3, kStatusField = 4 };

  struct TestItemGroup {
    TestStatus status = Testing;
    QN::String name;  // the address as the engine gave it
    unsigned int id = 0;
  };
  struct TestItem {
    TestCase testCase = BasicNetwork;
    TestStatus status = Testing;
    unsigned short port = 0;
    unsigned int id = 0;
    int groupId = -1;  // -1: outside any group
  };

  // Attaches itself to `listBox`, which must outlive it.
  explicit NetworkTestList(VX::SingleSelListBox& listBox);
  ~NetworkTestList() override;

  void Attach(NetworkTestListObserver& observer) { QN::EventSource::Attach(observer); }
  void Detach(NetworkTestListObserver& observer) { QN::EventSource::Detach(observer); }

  // Lays out the four tab fields from the widths of the library's texts ("24:350:40"; 24, 300 and 40 when
  // they do not read as three numbers); the last field reaches the list's right edge.
  void InitListBox();
  // Follows a horizontal resize of the dialog by `dx`: the address column takes it, the status columns keep
  // to the right edge.
  void ResizeTabFields(short dx);

  bool AddTestGroup(const QN::String& name, TestStatus status, unsigned int& index);
  // False (and nothing added) when the group does not exist or its successor's row is missing.
  bool AddTest(unsigned int groupIndex, TestCase testCase, TestStatus status, unsigned short port, unsigned int& index);
  // A test outside any group, as the last row.
  bool AddSoloTest(TestCase testCase, TestStatus status, unsigned short port, unsigned int& index);
  // False when there is no such test; otherwise the status and port are set and the row shows them.
  bool SetTestStatus(unsigned int index, TestStatus status, unsigned short port);
  // A group's status is data only: its row does not change.
  bool SetTestGroupStatus(unsigned int index, TestStatus status);
  // The names of the passed groups in their order; whether there is any.
  bool GetSuccessfullTestList(QN::Array<QN::String>& names) const;
  void DeleteTestList();
  // Turns the testing rows into "Cancelled" and cuts the run off: nothing more of it arrives.
  void StopTest();
  // One frame of the testing animation.
  void SetNextTestingIcons();
  // Opens the error dialog when the list holds at most one group and exactly one failed test.
  void ShowTestDetail();

  const QN::StableArray<TestItemGroup>& GetGroups() const { return groups_; }
  const QN::StableArray<TestItem>& GetTests() const { return tests_; }

  // The text of a test case; empty for a value outside the cases. Unicode text as the resources hold it, so a
  // translation beyond the 8-bit code page keeps every character in the rows and the error dialog's title.
  static QN::UniString GetTestCaseText(TestCase testCase);

 protected:
  void TestStart(const QN::String& address) override;
  void TestCaseStart(TestCase testCase) override;
  void TestCaseEnd(TestCase testCase, bool passed, uint16_t detail) override;
  void TestEnd(const QN::String& address, bool passed) override;
  void TestHasFinished() override;

 private:
  void ListBoxClicked(const VX::ListBoxClickEvent& event) override;
  void ListBoxDoubleClicked(const VX::ListBoxDoubleClickEvent&) override {}

  // The row whose item value is `record`'s address; 0 when none.
  short FindRow(const void* record) const;
  QN::UniString GroupLabel(const QN::String& name) const;
  void DrawTestStatus(const TestItem& test);
  // The test whose record is the item value of `row`; null for a group row.
  const TestItem* FindTestOfRow(short row) const;
  // Inserts a row for a new test before `row` (beyond the last: appended).
  void InsertTestRow(short row, const TestItem& test);
  static void OpenErrorDialog(const TestItem& test);

  QN::StableArray<TestItemGroup> groups_;
  QN::StableArray<TestItem> tests_;
  VX::SingleSelListBox& listBox_;
  Gfx::Color groupColor_;
  // The current test of a case that could not be added: no test has this index.
  static constexpr unsigned int kNoTest = UINT32_MAX;

  bool groupOpen_ = false;
  unsigned int currentGroup_ = 0;
  unsigned int currentTest_ = kNoTest;
};

}  // namespace Orvane::Server::ManagementTool::GUI
