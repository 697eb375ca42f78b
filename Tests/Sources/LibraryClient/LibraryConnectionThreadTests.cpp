/*
 * Drives read connections, comparisons and refreshes from several threads at once against one
 * simulated server. A start gate releases the threads together so that their calls overlap, and
 * results are checked after the joins. Both tests take the process-wide registry's count of read
 * connections first and expect the same count at the end, so a connection left listed by a race
 * shows up as a difference.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <IOUtil/LibrarySource.hpp>

#include "LibraryClient/CreateDelta.hpp"
#include "LibraryClient/OrvaneLibraryConnectionManager.hpp"
#include "LibraryClient/OrvaneLibraryDelta.hpp"
#include "LibraryClient/OrvaneLibraryReadConnection.hpp"
#include "LibraryTestSupport.hpp"

namespace {

using LibraryTest::kLibrary;
using Delta = OVC::OrvaneLibraryDelta;
using Orvane::Client::OrvaneLibraryItemId;
using OVC::OrvaneLibraryConnectionManager;

// The cast to a reference throws when the manager is of another type, so a test stops there
// instead of reading a null pointer.
OrvaneLibraryConnectionManager& ProcessRegistry() {
  return dynamic_cast<OrvaneLibraryConnectionManager&>(OVC::GetOVLibConnectionManager());
}

// Runs `work(thread)` on `count` threads at once, started together.
template <typename Work>
void OnThreads(int count, const Work& work) {
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < count; ++i) {
    // The index is captured by value because the loop goes on changing it while earlier threads
    // already run. With a count of 8, the first seven threads yield until the eighth has raised
    // `ready`.
    threads.emplace_back([&, i] {
      ++ready;
      while (ready.load() < count) std::this_thread::yield();
      work(i);
    });
  }
  // The threads use `ready` and `work` by reference, so they must all end before this function
  // returns.
  for (std::thread& thread : threads) thread.join();
}

// The server holds a.gsm (as locally), b.gsm (changed locally) and gone.gsm (deleted locally); d.gsm is new.
class LibraryConnectionThreadTest : public LibraryTest::LibraryTest {
 protected:
  LibraryConnectionThreadTest() {
    WriteLocal("a.gsm", "same");
    WriteLocal("b.gsm", "local");
    WriteLocal("d.gsm", "new");
    ServerSim::World::Builder builder;
    Build(builder);
    // gone.gsm gets a local source path although no such file is written, which is what makes it
    // count as deleted locally.
    for (const auto& [id, bytes] : {std::pair{"a.gsm", "same"}, {"b.gsm", "server"}, {"gone.gsm", "old"}}) {
      builder.LibraryItem(id, bytes).ItemProperty("LibrarySource3",
                                                  IOUtil::LocationToSource(Local(id), /*withPassword=*/false));
    }
    Replace(builder);
  }
};

TEST_F(LibraryConnectionThreadTest, ConnectionsOpeningAndClosingOnEightThreadsLeaveTheRegistryAsItWas) {
  const size_t before = ProcessRegistry().GetReadConnectionCount();
  std::atomic<int> refused{0};
  OnThreads(8, [&](int) {
    for (int call = 0; call < 150; ++call) {
      OVC::OrvaneLibraryReadConnection connection(OVC::GetOVLibConnectionManager(), Server());
      // The connection must be listed while it lives; the end of each pass destroys it, giving
      // 1200 registrations and removals in all.
      if (!connection.IsOpen() || !ProcessRegistry().HasReadConnection(&connection)) ++refused;
    }
  });
  EXPECT_EQ(refused.load(), 0);
  EXPECT_EQ(ProcessRegistry().GetReadConnectionCount(), before) << "no connection gone stays listed";
}

TEST_F(LibraryConnectionThreadTest, ComparisonsAndRefreshesRunOnSeveralThreadsAtOnce) {
  const size_t before = ProcessRegistry().GetReadConnectionCount();
  Delta download;
  download.AddNewItem(Delta::NewItem(kLibrary, OrvaneLibraryItemId("gone.gsm"), {}, IO::Location()));
  download.AddModifiedItem(Delta::ModifiedItem(kLibrary, OrvaneLibraryItemId("b.gsm"), {}, IO::Location()));
  constexpr int kThreads = 6;
  // Each thread writes just its own slot, so no lock is needed, and -1 marks a slot that was never
  // filled. `refreshed` holds ints because elements of a vector<bool> may share storage and could
  // not be written concurrently.
  std::vector<int32_t> compared(kThreads, -1);
  std::vector<Delta> found(kThreads);
  std::vector<int> refreshed(kThreads, -1);
  OnThreads(kThreads, [&](int thread) {
    // Threads 0, 2 and 4 compare the local folder, while 1, 3 and 5 share one change set but
    // download into folders of their own, so no download alters what is being compared.
    if (thread % 2 == 0) {
      compared[thread] = OVC::CreateDelta(&found[thread], Local(), Server(), kLibrary);
    } else {
      refreshed[thread] = download.Refresh(Server(), Path("copy" + std::to_string(thread))) ? 1 : 0;
    }
  });
  Delta expected;
  expected.AddNewItem(Delta::NewItem(kLibrary, OrvaneLibraryItemId("d.gsm"), {}, IO::Location()));
  expected.AddModifiedItem(Delta::ModifiedItem(kLibrary, OrvaneLibraryItemId("b.gsm"), {}, IO::Location()));
  expected.AddDeletedItem(Delta::DeletedItem(kLibrary, OrvaneLibraryItemId("gone.gsm")));
  for (int thread = 0; thread < kThreads; ++thread) {
    SCOPED_TRACE(thread);
    if (thread % 2 == 0) {
      EXPECT_EQ(compared[thread], 0);
      EXPECT_TRUE(found[thread].IsEqualByIdentity(expected));
    } else {
      EXPECT_EQ(refreshed[thread], 1);
      const std::string copy = "copy" + std::to_string(thread) + "/";
      EXPECT_EQ(OVCTest::ReadFileText(temp_.Path() / (copy + "b.gsm")), "server");
      EXPECT_EQ(OVCTest::ReadFileText(temp_.Path() / (copy + "gone.gsm")), "old");
    }
  }
  EXPECT_EQ(ProcessRegistry().GetReadConnectionCount(), before);
}

}  // namespace
