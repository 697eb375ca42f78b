#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include <ServerSim/Fault.hpp>

#include "LibraryClient/OrvaneLibraryDelta.hpp"
#include "LibraryTestSupport.hpp"

namespace {

using LibraryTest::kLibrary;
using Delta = OVC::OrvaneLibraryDelta;
using Orvane::Client::OrvaneLibraryItemId;
using ServerSim::Fault;

// The server holds "Sub/Deep/new.gsm" and "a.gsm" ("new"); locally a.gsm is a longer old copy and gone.gsm
// is deleted on the server.
class OrvaneLibraryDeltaRefreshTest : public LibraryTest::LibraryTest {
 protected:
  OrvaneLibraryDeltaRefreshTest() {
    ServerSim::World::Builder builder;
    Build(builder).LibraryItem("Sub/Deep/new.gsm", "fresh").LibraryItem("a.gsm", "new");
    Replace(builder);
    WriteLocal("a.gsm", "the old, longer copy");
    WriteLocal("gone.gsm", "deleted on the server");
    delta_.AddNewItem(Delta::NewItem(kLibrary, OrvaneLibraryItemId("Sub/Deep/new.gsm"), {}, IO::Location()));
    delta_.AddModifiedItem(Delta::ModifiedItem(kLibrary, OrvaneLibraryItemId("a.gsm"), {}, IO::Location()));
    delta_.AddDeletedItem(Delta::DeletedItem(kLibrary, OrvaneLibraryItemId("gone.gsm")));
  }

  Delta delta_;
};

TEST_F(OrvaneLibraryDeltaRefreshTest, DownloadsIntoNewFoldersReplacesWholeAndDeletes) {
  EXPECT_TRUE(delta_.Refresh(Server(), Local()));
  EXPECT_EQ(ReadLocal("Sub/Deep/new.gsm"), std::optional<std::string>("fresh"));
  EXPECT_EQ(ReadLocal("a.gsm"), std::optional<std::string>("new")) << "no tail of the longer old copy";
  EXPECT_FALSE(ReadLocal("gone.gsm").has_value());
  EXPECT_EQ(World().CountCalls("srv1", "Connect"), 2u) << "each download has a connection of its own";
  EXPECT_EQ(World().CountCalls("srv1", "LibraryCommit"), 2u);
}

TEST_F(OrvaneLibraryDeltaRefreshTest, AFailedDownloadKeepsTheOldCopyAndTheOthersGoOn) {
  World().Inject(Fault::On("srv1", "GetLibraryItem").OnCall(2).Unreachable());
  EXPECT_FALSE(delta_.Refresh(Server(), Local()));
  EXPECT_EQ(ReadLocal("Sub/Deep/new.gsm"), std::optional<std::string>("fresh"));
  EXPECT_EQ(ReadLocal("a.gsm"), std::optional<std::string>("the old, longer copy"));
  EXPECT_FALSE(ReadLocal("gone.gsm").has_value());
  std::size_t leftovers = 0;
  for (const auto& entry : std::filesystem::directory_iterator(LocalPath(""))) {
    leftovers += entry.path().filename().string().starts_with(".ovc-tmp-") ? 1 : 0;
  }
  EXPECT_EQ(leftovers, 0u);
}

TEST_F(OrvaneLibraryDeltaRefreshTest, IdsThatLeadOutsideTheRootAreRefused) {
  for (const char* id : {"../escape.gsm", "Sub/../../escape.gsm", "/tmp/escape.gsm", "C:/escape.gsm"}) {
    SCOPED_TRACE(id);
    Delta delta;
    delta.AddNewItem(Delta::NewItem(kLibrary, OrvaneLibraryItemId(id), {}, IO::Location()));
    delta.AddDeletedItem(Delta::DeletedItem(kLibrary, OrvaneLibraryItemId(id)));
    EXPECT_FALSE(delta.Refresh(Server(), Local()));
  }
  EXPECT_FALSE(std::filesystem::exists(temp_.Path() / "escape.gsm"));
  EXPECT_EQ(World().CountCalls("srv1", "GetLibraryItem"), 0u);
}

TEST_F(OrvaneLibraryDeltaRefreshTest, AnEmptyChangeSetSucceedsWithoutAConnection) {
  EXPECT_TRUE(Delta().Refresh(Server(), Local()));
  Delta().Invoke(Server(), Local());
  EXPECT_EQ(World().CountCalls("srv1", "Connect"), 0u);
}

}  // namespace
