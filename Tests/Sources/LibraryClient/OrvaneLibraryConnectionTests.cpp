/*
 * Pins down when library connections open, register, commit and abort, using a simulated server
 * whose call log and stored library show what really reached it. A read connection survives a
 * failed command and commits when destroyed; a write connection aborts at its first failure and
 * commits just on request. Most tests pass the fixture's own manager to both kinds of connection
 * and compare its entries with the addresses of the live objects. Block scopes matter throughout,
 * because destruction is what unregisters a connection and, for reading, commits.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include <Communication/ResponseContentException.hpp>
#include <IO/Location.hpp>
#include <ServerSim/Fault.hpp>

#include "LibraryClient/OrvaneLibraryConnectionManager.hpp"
#include "LibraryClient/OrvaneLibraryReadConnection.hpp"
#include "LibraryClient/OrvaneLibraryService.hpp"
#include "LibraryClient/OrvaneLibraryWriteConnection.hpp"
#include "LibraryTestSupport.hpp"

namespace {

using LibraryTest::kLibrary;
using OVC::OrvaneLibraryConnectionManager;
using OVC::OrvaneLibraryReadConnection;
using OVC::OrvaneLibraryWriteConnection;
using ServerSim::Fault;

// Each test gets a fresh manager, so its counts start at zero whatever the process-wide registry
// holds. The manager is a fixture member and so outlives the connections a test body creates with
// it.
class OrvaneLibraryConnectionTest : public LibraryTest::LibraryTest {
 protected:
  // A read command that succeeds on an authenticated session.
  bool ReadVersion(OrvaneLibraryReadConnection& connection) {
    OVC::OVLibGetLibraryVersionService version(kLibrary, version_);
    return connection.Invoke(version);
  }
  // A write command: renames the library.
  bool Rename(OrvaneLibraryWriteConnection& connection, const QN::UniString& name) {
    Orvane::Client::LibraryProperties properties;
    OVC::OVLibUpdateLibraryService update(kLibrary, name, properties);
    return connection.Invoke(update);
  }
  // Counts the commits sent to the current world, from read and write connections alike.
  uint32_t Commits() const { return World().CountCalls("srv1", "LibraryCommit"); }

  OrvaneLibraryConnectionManager manager_;
  int64_t version_ = 0;
};

// Works on a copy, so the caller's location keeps its scheme.
IO::Location WithScheme(IO::Location location, const QN::UniString& scheme) {
  location.SetScheme(scheme);
  return location;
}

TEST_F(OrvaneLibraryConnectionTest, OnlyAnAuthenticatedSessionOpensAndRegisters) {
  struct Row {
    const char* name;
    IO::Location location;
    bool open;
  };
  IO::Location unknownHost = Server();
  unknownHost.SetHost("nowhere");
  // Each failing row spoils one thing in an otherwise valid location, except the first, which is
  // empty. The last row shows that the unspoiled location opens.
  const Row rows[] = {
      {"empty location", IO::Location(), false},
      {"another scheme", WithScheme(Server(), "http"), false},
      {"no password", Server("anna", ""), false},
      {"no user name", Server("", "pw"), false},
      {"unreachable server", unknownHost, false},
      {"refused login", Server("anna", "wrong"), false},
      {"open", Server(), true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    {
      // Both connections live in this inner block so that their destructors have run before the
      // registry is checked for being empty. Rows share one manager, so an entry left behind by
      // one row would also disturb the next.
      OrvaneLibraryReadConnection read(manager_, row.location);
      EXPECT_EQ(read.IsOpen(), row.open);
      EXPECT_EQ(manager_.HasReadConnection(&read), row.open);
      EXPECT_EQ(ReadVersion(read), row.open);
      OrvaneLibraryWriteConnection write(manager_, row.location);
      EXPECT_EQ(write.IsOpen(), row.open);
      EXPECT_EQ(manager_.GetWriteConnection() == &write, row.open);
      EXPECT_EQ(Rename(write, "Renamed"), row.open);
      EXPECT_EQ(write.IsOpen(), row.open) << "a command that is refused unauthenticated aborts the connection";
    }
    EXPECT_EQ(manager_.GetReadConnectionCount(), 0u);
    EXPECT_EQ(manager_.GetWriteConnection(), nullptr);
  }
}

TEST_F(OrvaneLibraryConnectionTest, AnUnauthenticatedWriteConnectionAbortsAtItsFirstCommandAndCommitsNothing) {
  // The login is refused, so the rename fails on the client side: the server's log shows no
  // UpdateLibrary call, and the later Commit sends nothing either.
  OrvaneLibraryWriteConnection write(manager_, Server("anna", "wrong"));
  EXPECT_FALSE(Rename(write, "Renamed"));
  EXPECT_EQ(World().CountCalls("srv1", "UpdateLibrary"), 0u) << "nothing is sent unauthenticated";
  write.Commit();
  EXPECT_EQ(Commits(), 0u);
}

TEST_F(OrvaneLibraryConnectionTest, AReadConnectionNeverAbortsAndCommitsWhenDestroyed) {
  {
    OrvaneLibraryReadConnection read(manager_, Server());
    EXPECT_EQ(Commits(), 0u);
  }
  EXPECT_EQ(Commits(), 1u) << "committed even without a command";
  OrvaneLibraryReadConnection read(manager_, Server());
  // The fault hits the next GetLibraryVersion call alone, which lets the second read succeed on
  // the same connection. `version_` starts at 0, so the final 1 proves that this read filled it
  // in.
  World().Inject(Fault::On("srv1", "GetLibraryVersion").Refuse(Communication::ResponseCode::LibraryNotFound));
  EXPECT_FALSE(ReadVersion(read));
  EXPECT_TRUE(read.IsOpen());
  EXPECT_TRUE(ReadVersion(read)) << "a failed read changes nothing";
  EXPECT_EQ(version_, 1);
}

TEST_F(OrvaneLibraryConnectionTest, AFailedWriteCommandAbortsTheTransactionForGood) {
  {
    OrvaneLibraryWriteConnection write(manager_, Server());
    ASSERT_TRUE(Rename(write, "First"));
    World().Inject(Fault::On("srv1", "UpdateLibrary").Unreachable());
    EXPECT_FALSE(Rename(write, "Second"));
    EXPECT_FALSE(write.IsOpen());
    EXPECT_FALSE(Rename(write, "Third")) << "an aborted connection runs nothing";
    // "First" and "Second" reached the call log, the latter although it failed as unreachable;
    // "Third" was stopped before sending, so the count is 2 and not 3.
    EXPECT_EQ(World().CountCalls("srv1", "UpdateLibrary"), 2u);
    write.Commit();
    EXPECT_EQ(Commits(), 0u);
  }
  // "First" was accepted by the server but belonged to the transaction that was aborted, so the
  // stored name is unchanged.
  EXPECT_EQ(StoredLibrary().name, QN::UniString("Objects")) << "the destructor never commits";
}

TEST_F(OrvaneLibraryConnectionTest, CommitAndAbortFollowEachOther) {
  struct Row {
    const char* name;
    bool commandAfterCommit;
    bool openAfterAbort;
  };
  // Commit leaves nothing to abort, so in the first row the connection stays open. In the second
  // row "Again" begins new uncommitted work, which Abort drops while closing the connection. The
  // stored name is "Committed" both times.
  for (const Row row : {Row{"abort after commit does nothing", false, true},
                        Row{"a command after commit lets abort act again", true, false}}) {
    SCOPED_TRACE(row.name);
    OrvaneLibraryWriteConnection write(manager_, Server());
    ASSERT_TRUE(Rename(write, "Committed"));
    write.Commit();
    if (row.commandAfterCommit) {
      ASSERT_TRUE(Rename(write, "Again"));
    }
    write.Abort();
    EXPECT_EQ(write.IsOpen(), row.openAfterAbort);
    EXPECT_EQ(StoredLibrary().name, QN::UniString("Committed"));
  }
}

TEST_F(OrvaneLibraryConnectionTest, CommitWithoutASessionDoesNothing) {
  // An empty location never gives a session, yet both calls must be harmless on such a connection.
  OrvaneLibraryWriteConnection write(manager_, IO::Location());
  write.Commit();
  write.Abort();
  EXPECT_EQ(Commits(), 0u);
}

TEST_F(OrvaneLibraryConnectionTest, TheRegistryHoldsTheNewestWriteConnectionAndForgetsItWithEither) {
  // The registry has room for one write connection, and the newer replaces the older. Destroying
  // either one empties it: it does not fall back to the older, nor keep the newest when the older
  // goes first.
  for (const bool destroyNewest : {false, true}) {
    SCOPED_TRACE(destroyNewest ? "the newest goes" : "the older goes");
    auto older = std::make_unique<OrvaneLibraryWriteConnection>(manager_, Server());
    auto newest = std::make_unique<OrvaneLibraryWriteConnection>(manager_, Server("bob", "pw2"));
    EXPECT_EQ(manager_.GetWriteConnection(), newest.get());
    (destroyNewest ? newest : older).reset();
    EXPECT_EQ(manager_.GetWriteConnection(), nullptr);
  }
}

TEST_F(OrvaneLibraryConnectionTest, AWriteConnectionThatNeverOpenedLeavesTheOpenOneRegistered) {
  // Unlike an older connection that had opened, a refused one must not clear the entry, neither
  // when its login fails nor when it is destroyed at the end of its block.
  OrvaneLibraryWriteConnection open(manager_, Server());
  { OrvaneLibraryWriteConnection refused(manager_, Server("anna", "wrong")); }
  EXPECT_EQ(manager_.GetWriteConnection(), &open);
}

TEST(OrvaneLibraryConnectionManagerTest, ReadConnectionsAreListedOnce) {
  OrvaneLibraryConnectionManager manager;
  // The pointer leads to no connection object, so this works just as long as the manager stores
  // and compares it without dereferencing it.
  auto* connection = reinterpret_cast<OrvaneLibraryReadConnection*>(&manager);  // only its address is used
  EXPECT_TRUE(manager.RegisterReadConnection(connection));
  // Registering again still reports success but adds no second entry, so one removal is enough and
  // the next returns false.
  EXPECT_TRUE(manager.RegisterReadConnection(connection));
  EXPECT_EQ(manager.GetReadConnectionCount(), 1u);
  EXPECT_TRUE(manager.UnregisterReadConnection(connection));
  EXPECT_FALSE(manager.UnregisterReadConnection(connection));
}

TEST_F(OrvaneLibraryConnectionTest, TheProcessWideRegistryListsTheOpenReadConnections) {
  auto& registry = dynamic_cast<OrvaneLibraryConnectionManager&>(OVC::GetOVLibConnectionManager());
  // The registry is shared by the whole process, so the test compares with the count found here
  // instead of assuming zero.
  const size_t before = registry.GetReadConnectionCount();
  {
    OrvaneLibraryReadConnection read(OVC::GetOVLibConnectionManager(), Server());
    EXPECT_TRUE(registry.HasReadConnection(&read));
  }
  EXPECT_EQ(registry.GetReadConnectionCount(), before);
}

TEST_F(OrvaneLibraryConnectionTest, AReadConnectionKeepsTheLocationsPortWhereAWriteConnectionTakesTheValidatedOne) {
  ServerSim::World::Builder builder;
  Build(builder).Module(14, 5678).Module(15, 5688).Known("srv1", 1);
  Replace(builder);
  IO::Location location = Server();
  // The location asks for 5688 while the server itself is set up on 5678, so the two kinds of
  // connection can be told apart by the port they connect to.
  location.SetPort(5688);
  { OrvaneLibraryReadConnection read(manager_, location); }
  { OrvaneLibraryWriteConnection write(manager_, location); }
  const auto connects = World().FindCalls("srv1", "Connect");
  ASSERT_EQ(connects.size(), 2u);
  // Calls are matched by order: the read connection was made first and the write connection
  // second. Argument 1 holds the port as text.
  EXPECT_EQ(connects[0].arguments.at(1), QN::UniString("5688"));
  EXPECT_EQ(connects[1].arguments.at(1), QN::UniString("5678"));
}

}  // namespace
