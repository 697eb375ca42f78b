/*
 * Gives hand-built project rows to the functions that choose the status icon and write the status,
 * size and server texts, and compares the exact results. Each test is a table of cases, so a new
 * rule needs a new line there; no server or settings are involved.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <OVCTest/LibraryResourcesTest.hpp>

#include "ProjectAccess/ProjectRows.hpp"

namespace {

using OVC::Inner::ExtendedProjectConnectionInfo;

class ProjectRowTextsTest : public OVCTest::LibraryResourcesTest {};

// The arguments are plain flags in a fixed order, so a swap compiles unnoticed. Deletion from the
// server is not among them; the status text test sets it itself.
ExtendedProjectConnectionInfo Row(bool joined, bool extracted, bool travel, bool detached, bool changes) {
  ExtendedProjectConnectionInfo row;
  row.joined = joined;
  row.extractedFromTravelPack = extracted;
  row.travelPackCreated = travel;
  row.detached = detached;
  row.hasChanges = changes;
  return row;
}

TEST_F(ProjectRowTextsTest, StatusIconsFollowTheRowsMarks) {
  struct Case {
    const char* name;
    ExtendedProjectConnectionInfo row;
    bool offline;
    VX::ResourceId icon;
  };
  // A row not joined gets 31021 whatever its other marks. Detached matters together with a travel
  // pack: alone, as in "online", it changes nothing. A row from a travel pack ranks before a
  // travelling one unless it is detached. Changes pick the next number, such as 31202 to 31203.
  const std::vector<Case> cases = {
      {"not joined", Row(false, true, true, true, true), true, 31021},
      {"online", Row(true, false, false, true, false), false, 31200},
      {"online, changes", Row(true, false, false, false, true), false, 31201},
      {"offline", Row(true, false, false, false, false), true, 31202},
      {"offline, changes", Row(true, false, false, true, true), true, 31203},
      {"travelling", Row(true, false, true, false, true), true, 31204},
      {"travelling, detached", Row(true, false, true, true, false), false, 31205},
      {"from a travel pack, detached", Row(true, true, true, true, false), true, 31205},
      {"from a travel pack, offline", Row(true, true, false, false, false), true, 31206},
      {"from a travel pack, offline, changes", Row(true, true, true, false, true), true, 31207},
      {"from a travel pack, online", Row(true, true, false, false, false), false, 31208},
      {"from a travel pack, online, changes", Row(true, true, false, false, true), false, 31209},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(OVC::Inner::StatusIconOf(c.row, c.offline), c.icon);
  }
}

TEST_F(ProjectRowTextsTest, StatusTextsListTheMarksInOrder) {
  struct Case {
    const char* name;
    ExtendedProjectConnectionInfo row;
    bool deleted;
    const char* text;
  };
  // The order of the words is fixed. The last case has the detached mark set, yet the deletion
  // takes its place in the text.
  const std::vector<Case> cases = {
      {"nothing", Row(false, false, false, false, false), false, ""},
      {"joined, detached, changes", Row(true, false, false, true, true), false, "Joined, Detached, unsent changes"},
      {"deleted hides detached", Row(true, false, true, true, false), true, "Joined, Deleted from Server, Traveling"},
  };
  // Each case is copied because the loop writes the deleted mark into its row, and the table is
  // const.
  for (Case c : cases) {
    SCOPED_TRACE(c.name);
    c.row.deletedFromServer = c.deleted;
    EXPECT_EQ(OVC::Inner::StatusTextOf(c.row).ToUtf8(), c.text);
  }
}

TEST_F(ProjectRowTextsTest, SizesAndServersReadShort) {
  // Sizes are rounded down to whole units: 1048575 bytes are just under 1024 KB and read "1023
  // KB". MB is the largest unit here, so 5368709120 bytes read "5120 MB".
  const std::vector<std::pair<uint64_t, const char*>> sizes = {
      {0, ""}, {1023, "1023 B"}, {1024, "1 KB"}, {1048575, "1023 KB"}, {1048576, "1 MB"}, {5368709120, "5120 MB"}};
  for (const auto& [size, text] : sizes) {
    SCOPED_TRACE(size);
    EXPECT_EQ(OVC::Inner::SizeTextOf(size).ToUtf8(), text);
  }
  struct Server {
    const char* host;
    const char* known;
    bool offline;
    const char* text;
  };
  // A known name wins over the host. Otherwise the host is cut at its first dot, except for a
  // numeric address, which would lose its meaning.
  const std::vector<Server> servers = {{"srv1.office.example", "", false, "srv1"},
                                       {"10.0.0.7", "", false, "10.0.0.7"},
                                       {"srv1.office", "One", true, "One (Offline)"},
                                       {"plain", "", true, "plain (Offline)"}};
  for (const Server& s : servers) {
    SCOPED_TRACE(s.host);
    ExtendedProjectConnectionInfo row;
    row.serverName = s.host;
    row.knownServerName = s.known;
    EXPECT_EQ(OVC::Inner::ServerTextOf(row, s.offline).ToUtf8(), s.text);
  }
}

}  // namespace
