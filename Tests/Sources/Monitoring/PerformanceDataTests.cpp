/*
 * Checks what PerformanceData keeps of projects and chart lines, how it stores and reads them, and
 * how it refreshes projects from a simulated server. The storage tests write an object to bytes,
 * read them into a fresh one and compare, or feed in bytes built by hand to pin the layout and the
 * failures. The chart line tests rest on one rule: a point's x is an offset in seconds from the
 * line's last update, so moving that update must move x the other way. The server tests build a
 * world of modules, run an update against it and look at the ids, ports and members left in the
 * cache.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <OVCTest/LibraryResourcesTest.hpp>
#include <QN/Clock.hpp>
#include <QN/Exceptions.hpp>
#include <QN/MemoryIBinaryChannel.hpp>
#include <ServerSim/Builder.hpp>

#include "ManagementCore/ServerConnectionManager.hpp"
#include "Monitoring/PerformanceData.hpp"
#include "PerformanceDataTestSupport.hpp"

namespace {

using OVCTest::RecordBytes;
using OVCTest::SampleLine;
using OVCTest::SampleProject;
using OVCTest::StoredForm;

// Ids come out in cache order, so comparing the result checks the order of the projects as well as
// which ones are there.
std::vector<std::string> IdsOf(const PerformanceData& data) {
  std::vector<std::string> ids;
  for (const ProjectCache& project : data.GetProjectCache()) ids.push_back(project.GetId().ToUtf8());
  return ids;
}

// The x values are offsets from the line's last update, not absolute times, so the same point
// shows another x once the line has moved.
std::vector<float> XsOf(const ChartDataLine& line) {
  std::vector<float> xs;
  for (const Chart::FloatPoint& point : line.GetPoints()) xs.push_back(point.x);
  return xs;
}

void ExpectSameLine(const ChartDataLine& read, const ChartDataLine& written) {
  EXPECT_EQ(read.GetType(), written.GetType());
  EXPECT_EQ(read.GetName(), written.GetName());
  EXPECT_EQ(read.GetUnit(), written.GetUnit());
  EXPECT_EQ(read.GetFloatValues(), written.GetFloatValues());
  EXPECT_EQ(read.GetColor().r, written.GetColor().r);
  EXPECT_EQ(read.GetColor().g, written.GetColor().g);
  EXPECT_EQ(read.GetColor().b, written.GetColor().b);
  EXPECT_EQ(read.GetRange(), written.GetRange());
  EXPECT_EQ(read.GetXMinimum(), written.GetXMinimum());
  EXPECT_EQ(read.GetXMaximum(), written.GetXMaximum());
  EXPECT_EQ(read.GetYMinimum(), written.GetYMinimum());
  EXPECT_EQ(read.GetYMaximum(), written.GetYMaximum());
  EXPECT_EQ(read.GetLastUpdate(), written.GetLastUpdate());
  // Guards the indexing below. A failed ASSERT returns from this helper only, and the calling test
  // goes on with its next line.
  ASSERT_EQ(read.GetPointCount(), written.GetPointCount());
  for (size_t i = 0; i < read.GetPointCount(); ++i) {
    EXPECT_EQ(read.GetPoints()[i].x, written.GetPoints()[i].x);
    EXPECT_EQ(read.GetPoints()[i].y, written.GetPoints()[i].y);
  }
}

// Reads into a new object, so whatever the result holds came from the bytes. An exception from
// Read passes through to the test.
PerformanceData ReadBack(const std::vector<std::byte>& bytes) {
  PerformanceData data;
  QN::MemoryIBinaryChannel in(bytes.data(), bytes.size());
  data.Read(in);
  return data;
}

TEST(PerformanceDataTest, WrittenDataReadsBackButTheManagementPort) {
  PerformanceData written;
  written.SetProjectCache({SampleProject("P-1"), ProjectCache("", "P-2", 0, 13, 5678, 5679)});
  written.AddChartLine(SampleLine(EventLogObserver::MemoryUse));
  written.AddChartLine(SampleLine(EventLogObserver::LongestTransaction));

  const PerformanceData read = ReadBack(StoredForm(written));

  ASSERT_EQ(read.GetProjectCache().GetSize(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    // A copy of the written project with its management port set to 0, because the stored form has
    // no place for that port: P-2 goes in with 5679 and comes back with 0.
    ProjectCache expected = written.GetProjectCache()[i];
    int16_t version = 0;
    uint16_t modelPort = 0;
    uint16_t managementPort = 0;
    expected.GetModuleInfo(version, modelPort, managementPort);
    expected.SetModuleInfo(version, modelPort, 0);
    const ProjectCache project = read.GetProjectCache()[i];
    EXPECT_EQ(project, expected);
    // The members are compared one by one as well, so the test does not depend on whether project
    // equality looks at them.
    EXPECT_EQ(project.GetMembers().GetSize(), expected.GetMembers().GetSize());
    for (size_t m = 0; m < project.GetMembers().GetSize(); ++m) {
      EXPECT_EQ(project.GetMembers()[m].GetDisplayName(), expected.GetMembers()[m].GetDisplayName());
    }
  }
  ASSERT_EQ(read.GetChartLines().GetSize(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    ExpectSameLine(read.GetChartLines()[i], written.GetChartLines()[i]);
  }
}

// The bytes as the cache stores them: a project with an empty name (its count alone) and a line whose type
// has bits above the stored 16.
TEST(PerformanceDataTest, TheStoredFormIsLittleEndianWithCountedStrings) {
  PerformanceData data;
  ProjectCache project("", "P1", 7, 14, 0x1234, 99);
  project.SetMembers({UserCache("al", "Al B")});
  data.SetProjectCache({project});
  // The type 0x10040 does not fit in 16 bits: 0x40 is what remains in the stored bytes, and the
  // last check of this test reads it back as LongestTransaction.
  ChartDataLine line(static_cast<EventLogObserver::ChartType>(0x10040), "CPU", "%", 0, {{-15.0f, 0.5f}}, 1, 2, 3,
                     Chart::WidenY, -1.0f, 0.0f, 0.0f, 100.0f);
  data.AddChartLine(line);

  // Built field by field in stored order: the version 4, the project count, the projects, the line
  // count, the lines. The project's model port 0x1234 is there, its management port 99 is not.
  // Members follow their own count, each as login name and display name.
  RecordBytes expected;
  expected.U32(4).U32(1);
  expected.Text("").Text("P1").U8(7).U16(14).U16(0x1234).U32(1).Text("al").Text("Al B");
  expected.U32(1);
  expected.U16(0x40).Text("CPU").Text("%").U8(0).U8(1).U8(2).U8(3).U32(Chart::WidenY);
  // The last update is taken from the line, since the test does not choose it. The points come at
  // the very end behind their count, although the constructor takes them before the range.
  expected.F32(-1.0f).F32(0.0f).F32(0.0f).F32(100.0f).U32(static_cast<uint32_t>(line.GetLastUpdate()));
  expected.U32(1).F32(-15.0f).F32(0.5f);
  EXPECT_EQ(StoredForm(data), expected.Get());

  EXPECT_EQ(ReadBack(expected.Get()).GetChartLines()[0].GetType(), EventLogObserver::LongestTransaction);
}

TEST(PerformanceDataTest, OnlyVersionFourIsRead) {
  for (uint32_t version : {3u, 5u, 0u}) {
    SCOPED_TRACE(version);
    PerformanceData data;
    data.SetProjectCache({SampleProject("P-OLD")});
    data.AddChartLine(SampleLine(EventLogObserver::CPUUse));
    RecordBytes bytes;
    bytes.U32(version).U32(0).U32(0);
    QN::MemoryIBinaryChannel in(bytes.Get().data(), bytes.Get().size());
    try {
      data.Read(in);
      // Reached only if Read accepts the version; without it the test would pass when nothing is
      // thrown.
      ADD_FAILURE() << "read";
    } catch (const QN::GeneralException& e) {
      EXPECT_EQ(e.GetMessage(), QN::UniString("Invalid cache version."));
    }
    // A refused version still costs the cached projects: P-OLD is gone afterwards, while the chart
    // line added before the read is still there. Code that catches this exception must not count
    // on an unchanged object.
    EXPECT_TRUE(data.GetProjectCache().IsEmpty());
    EXPECT_EQ(data.GetChartLines().GetSize(), 1u);
  }
}

// Input that ends anywhere inside the stored form, in a string or in a number, and counts that promise more
// than there is, fail as damaged data and keep what was read before.
TEST(PerformanceDataTest, InputThatEndsEarlyIsDamagedData) {
  PerformanceData data;
  data.SetProjectCache({SampleProject("P-1")});
  data.AddChartLine(SampleLine(EventLogObserver::MemoryUse));
  const std::vector<std::byte> whole = StoredForm(data);
  // Tries each proper prefix, from no bytes at all up to one byte short of the whole, so the cut
  // falls inside every field once. The full length is left out because it reads without error.
  for (size_t length = 0; length < whole.size(); ++length) {
    SCOPED_TRACE(length);
    PerformanceData read;
    QN::MemoryIBinaryChannel in(whole.data(), length);
    EXPECT_THROW(read.Read(in), QN::DataIntegrityException);
  }

  // Describes a record whose count is far larger than the data behind it, and how many projects
  // must remain after the failure.
  struct Forged {
    const char* what;
    RecordBytes bytes;
    size_t projectsKept;
  };
  // A project is kept only once it has been read completely. With the forged member count the
  // first project never completes, so 0 remain; with the forged string count the first of two
  // projects is complete and the second breaks off in its name, so 1 remains. Only
  // DataIntegrityException passes, so a failed allocation for a huge count would not do.
  Forged cases[] = {
      {"project count", RecordBytes().U32(4).U32(0xFFFFFFFF), 0},
      {"member count", RecordBytes().U32(4).U32(1).Text("n").Text("i").U8(0).U16(14).U16(1).U32(0xFFFFFFFF), 0},
      {"line count", RecordBytes().U32(4).U32(0).U32(0xFFFFFFFF), 0},
      {"string count", RecordBytes().U32(4).U32(2).Text("n").Text("i").U8(0).U16(14).U16(1).U32(0).U32(0xFFFFFFF0), 1},
  };
  for (Forged& forged : cases) {
    SCOPED_TRACE(forged.what);
    PerformanceData read;
    QN::MemoryIBinaryChannel in(forged.bytes.Get().data(), forged.bytes.Get().size());
    EXPECT_THROW(read.Read(in), QN::DataIntegrityException);
    EXPECT_EQ(read.GetProjectCache().GetSize(), forged.projectsKept);
  }
}

TEST(PerformanceDataTest, LookupsByTypeAndIdTakeTheFirst) {
  PerformanceData data;
  // An unknown id gives a default project rather than an error, so a caller has to recognise a
  // miss by the empty result.
  EXPECT_EQ(data.GetProject("P-NONE"), ProjectCache());
  EXPECT_TRUE(data.GetProject("P-NONE").GetName().IsEmpty());

  // AddChartLine appends even when the type is already there, giving two CPUUse lines.
  // SetChartLine then replaces the first of them and leaves the second alone; for DataTransferred,
  // which has no line yet, it appends. That makes three lines.
  ChartDataLine first = SampleLine(EventLogObserver::CPUUse);
  data.AddChartLine(first);
  data.AddChartLine(SampleLine(EventLogObserver::CPUUse));
  ChartDataLine replacement = SampleLine(EventLogObserver::CPUUse);
  replacement.SetRange(Chart::WidenX, 1, 2, 3, 4);
  data.SetChartLine(replacement);
  data.SetChartLine(SampleLine(EventLogObserver::DataTransferred));

  ASSERT_EQ(data.GetChartLines().GetSize(), 3u);
  EXPECT_EQ(data.GetChartLines()[0].GetRange(), Chart::WidenX);
  EXPECT_EQ(data.GetChartLines()[1].GetRange(), Chart::KeepBoth);
  EXPECT_EQ(data.GetChartLines()[2].GetType(), EventLogObserver::DataTransferred);
  ChartDataLine found;
  EXPECT_TRUE(data.GetChartLine(EventLogObserver::CPUUse, found));
  EXPECT_EQ(found.GetXMinimum(), 1.0f);
  // On a miss the output argument keeps its old content, so the return value is the only sign that
  // nothing was found.
  ChartDataLine untouched = SampleLine(EventLogObserver::MemoryUse);
  EXPECT_FALSE(data.GetChartLine(EventLogObserver::ServerActions, untouched));
  EXPECT_EQ(untouched.GetType(), EventLogObserver::MemoryUse);

  data.SetProjectCache({SampleProject("P-1"), SampleProject("P-2")});
  ProjectCache renamed = SampleProject("P-2");
  renamed.SetName("Renamed");
  // UpdateProject replaces the project with the same id in its place. P-3 is not in the cache, so
  // that call changes nothing and adds nothing.
  data.UpdateProject(renamed);
  data.UpdateProject(SampleProject("P-3"));
  EXPECT_EQ(IdsOf(data), (std::vector<std::string>{"P-1", "P-2"}));
  EXPECT_EQ(data.GetProject("P-2").GetName(), QN::UniString("Renamed"));
}

TEST(ChartDataLineTest, InsertPointGoesBeforeTheFirstPointNotBelowIt) {
  struct Case {
    float x;
    uint32_t start;
    uint32_t index;
  };
  // The sample line has points at -30, -15 and 0. For x = -20 the search passes -30 and stops at
  // -15, giving index 1. For x = -40 from start 2 it stops at once at index 2, so a caller that
  // gives too late a start gets points out of order.
  const Case cases[] = {
      {-15.0f, 0, 1},                                // before the equal point
      {-20.0f, 0, 1}, {-40.0f, 0, 0}, {5.0f, 0, 3},  // at the end
      {-40.0f, 2, 2},                                // the start is not passed back
      {-40.0f, 9, 3},                                // a start beyond the points appends
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.x);
    SCOPED_TRACE(row.start);
    ChartDataLine line = SampleLine(EventLogObserver::MemoryUse);
    EXPECT_EQ(line.InsertPoint({row.x, 9.0f}, row.start), row.index);
    // The y of 9 marks the inserted point, which shows that the returned index is where it really
    // went.
    EXPECT_EQ(line.GetPoints()[row.index].y, 9.0f);
    EXPECT_EQ(line.GetPointCount(), 4u);
  }
}

TEST(ChartDataLineTest, DropPointsBeforeRemovesFromTheFront) {
  struct Case {
    float limit;
    std::vector<float> left;
  };
  // A point exactly at the limit stays: -15 keeps the point at -15, -14 drops it. A limit beyond
  // the last point leaves an empty line.
  const Case cases[] = {
      {-172800.0f, {-30.0f, -15.0f, 0.0f}},
      {-15.0f, {-15.0f, 0.0f}},
      {-14.0f, {0.0f}},
      {1.0f, {}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.limit);
    ChartDataLine line = SampleLine(EventLogObserver::MemoryUse);
    line.DropPointsBefore(row.limit);
    EXPECT_EQ(XsOf(line), row.left);
  }
}

class ChartDataLineClockTest : public ::testing::Test {
 protected:
  // The clock all but stops, so that only Advance moves it.
  void SetUp() override { QN::TestClock::SetScale(1e-6); }
  // The test clock is shared by the process, so its scale and advances must be undone before
  // another test runs.
  void TearDown() override { QN::TestClock::Reset(); }
};

TEST_F(ChartDataLineClockTest, PointsKeepTheirTimeAsTheLineMovesToNow) {
  ChartDataLine line = SampleLine(EventLogObserver::MemoryUse);
  const int32_t made = line.GetLastUpdate();
  line.AppendPoint({5.0f, 1.0f});
  EXPECT_EQ(XsOf(line), (std::vector<float>{-30.0f, -15.0f, 0.0f, 5.0f})) << "same second: no shift";

  QN::TestClock::Advance(10000);
  // Ten seconds have passed, so the append first moves the older points back by 10, such as 5 to
  // -5, and sets the last update to now. The new point is then added at 0. Last update plus x
  // stays the same for the older points.
  line.AppendPoint({0.0f, 1.0f});
  EXPECT_EQ(line.GetLastUpdate(), made + 10);
  EXPECT_EQ(XsOf(line), (std::vector<float>{-40.0f, -25.0f, -10.0f, -5.0f, 0.0f}));

  QN::TestClock::Advance(2000);
  line.ShiftToNow();
  EXPECT_EQ(line.GetLastUpdate(), made + 12);
  EXPECT_EQ(XsOf(line).back(), -2.0f);
}

TEST_F(ChartDataLineClockTest, PointsGivenByTheirTimeKeepItAndLeaveTheLineWhereItWas) {
  ChartDataLine line = SampleLine(EventLogObserver::MemoryUse);
  const int32_t made = line.GetLastUpdate();
  QN::TestClock::Advance(10000);
  // The offset is taken from the line's last update, not from the clock, which is 10 s ahead: made
  // + 5 becomes x = 5 and made - 20 becomes x = -20, between -30 and -15. No existing point moves.
  line.AppendAt(made + 5, 1.0f);
  EXPECT_EQ(line.InsertAt(made - 20, 2.0f, 0), 1u);
  EXPECT_EQ(line.GetLastUpdate(), made);
  EXPECT_EQ(XsOf(line), (std::vector<float>{-30.0f, -20.0f, -15.0f, 0.0f, 5.0f}));
}

// One server of two modules that both list "P-BOTH"; the first-generation module lists its projects to
// members only, so anna is a member of all of them.
class UpdateProjectCacheTest : public OVCTest::LibraryResourcesTest {
 protected:
  static ServerSim::World::Builder TwoModules() {
    ServerSim::World::Builder builder;
    // P-BOTH has flag 1 in module 14 and none set in module 13, and the ports differ too, so the
    // cached entry shows which module's listing was used.
    builder.Server("srv1", 5678)
        .Module(13, 5678, 5679)
        .Module(14, 5688, 5689)
        .User("anna", "pw")
        .FullName("Anna", "Berg")
        .Administrator()
        .User("ben", "b")
        .InModule(13)
        .Project("Old")
        .ProjectId("P-OLD")
        .Flag(2)
        .Member("anna")
        .Member("ben")
        .Project("Both")
        .ProjectId("P-BOTH")
        .Member("anna")
        .InModule(14)
        .Project("New")
        .ProjectId("P-NEW")
        .Member("anna")
        .Member("ben")
        .Project("Both")
        .ProjectId("P-BOTH")
        .Flag(1)
        .Member("anna");
    return builder;
  }

  // The result tells whether a finished update changed the cache: true when it is first filled,
  // false when the same listing comes again.
  bool Update(PerformanceData& data) { return data.UpdateProjectCache("srv1", 5678, "anna", "pw"); }
};

TEST_F(UpdateProjectCacheTest, EveryModuleIsListedAndTheLastOneWins) {
  ServerSim::ScopedWorld world(TwoModules().Build());
  PerformanceData data;
  ProjectCache vanished("Gone", "P-GONE", 0, 14, 5688, 5689);
  // Starts with a wrong module version, wrong ports and flag 0, which the update must correct, and
  // with a name and a member list that differ from the server's, which it must leave alone.
  ProjectCache cached("Cached name", "P-OLD", 0, 14, 1, 2);
  cached.SetMembers({UserCache("ben", "Ben")});
  data.SetProjectCache({vanished, cached});

  EXPECT_TRUE(Update(data));

  // P-GONE is removed because no module lists it. P-BOTH keeps the place it got from module 13,
  // ahead of P-NEW, though its data now come from module 14.
  EXPECT_EQ(IdsOf(data), (std::vector<std::string>{"P-OLD", "P-BOTH", "P-NEW"}));
  const ProjectCache old = data.GetProject("P-OLD");
  EXPECT_EQ(old.GetName(), QN::UniString("Cached name"));
  ProjectCache expected("Cached name", "P-OLD", 2, 13, 5678, 5679);
  expected.SetMembers({UserCache("ben", "Ben")});
  EXPECT_EQ(old, expected);
  EXPECT_EQ(old.GetMembers().GetSize(), 1u);
  EXPECT_EQ(data.GetProject("P-BOTH"), ProjectCache("Both", "P-BOTH", 1, 14, 5688, 5689));
  // The update lists projects without fetching their members, although the server has two for
  // P-NEW; UpdateProjectMembers fills them in.
  EXPECT_TRUE(data.GetProject("P-NEW").GetMembers().IsEmpty());

  EXPECT_FALSE(Update(data)) << "nothing new";
  EXPECT_EQ(data.GetProjectCache().GetSize(), 3u);
}

TEST_F(UpdateProjectCacheTest, EachServerKindNamesItsModules) {
  struct Case {
    const char* what;
    std::shared_ptr<ServerSim::World> world;
    std::vector<std::string> ids;
    uint16_t modelPort;
  };
  // Neither world names modules one by one. In the redirected case the cached model port is 5678,
  // the port the update was called with, and not the 5600 given to Kind.
  Case cases[] = {
      {"one module",
       ServerSim::World::Builder()
           .Server("srv1", 5678)
           .Version(14, 0)
           .Kind(1)
           .Project("Only")
           .ProjectId("P-ONLY")
           .Build(),
       {"P-ONLY"},
       5678},
      {"redirected",
       ServerSim::World::Builder()
           .Server("srv1", 5678)
           .Version(14, 0)
           .Kind(3, 5600)
           .User("anna", "pw")
           .Project("Far")
           .ProjectId("P-FAR")
           .Build(),
       {"P-FAR"},
       5678},
  };
  for (Case& row : cases) {
    SCOPED_TRACE(row.what);
    ServerSim::ScopedWorld world(row.world);
    PerformanceData data;
    EXPECT_TRUE(Update(data));
    EXPECT_EQ(IdsOf(data), row.ids);
    EXPECT_EQ(data.GetProjectCache()[0].GetModelPort(), row.modelPort);
  }
}

TEST_F(UpdateProjectCacheTest, MembersGetTheNamesOfTheirUserRecords) {
  ServerSim::ScopedWorld world(TwoModules().Build());
  // UpdateProjectMembers takes neither a server nor a login, so the shared connection manager is
  // given both before the call.
  auto& manager = Orvane::Server::ManagementTool::Core::ServerConnectionManager::GetInstance();
  manager.SetUserName("anna");
  manager.SetPassword("pw");
  manager.SetConnection("srv1", 5678, Orvane::Server::ManagementTool::Core::ServerConnectionManager::BothConnections);
  PerformanceData data;
  ASSERT_TRUE(Update(data));
  ProjectCache project = data.GetProject("P-NEW");

  // Fills in the project passed to it, so the checks below look at this copy and not at the one in
  // the cache.
  data.UpdateProjectMembers(project);

  const ProjectCache::Members members = project.GetMembers();
  ASSERT_EQ(members.GetSize(), 2u);
  EXPECT_EQ(members[0].GetLoginName(), QN::UniString("anna"));
  EXPECT_EQ(members[0].GetDisplayName(), QN::UniString("Anna Berg"));
  // The user record of ben has no full name, so the login name stands in as the display name.
  EXPECT_EQ(members[1].GetDisplayName(), QN::UniString("ben"));
}

}  // namespace
