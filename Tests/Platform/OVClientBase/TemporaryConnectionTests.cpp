/*
 * Checks short-lived connections that log in, open a session in one project and run a read service
 * on it. The manager logs in and holds the session id, the connection invokes services, and the
 * service object keeps the rows that come back. Failures show in three ways: a refused login
 * throws, a project the user cannot enter leaves the session id empty, and a service the server
 * refuses gives a response code. The last test asks the protocol client directly, without a
 * manager.
 */
#include <gtest/gtest.h>

#include <Communication/ResponseContentException.hpp>
#include <IO/FileSystem.hpp>
#include <OVCB/GetLogEventsService.hpp>
#include <OVCB/PasswordCoding.hpp>
#include <OVCB/TemporaryProjectConnectionManager.hpp>
#include <OVCB/TemporaryReadProjectConnection.hpp>
#include <OVCTest/TempFolder.hpp>
#include <Orvane/Client/OrvaneClient.hpp>
#include <ServerSim/Builder.hpp>

namespace {

// anna uses Tower, whose event log holds three rows; ben uses nothing.
class TemporaryConnectionTest : public ::testing::Test {
 protected:
  TemporaryConnectionTest()
      : world_(ServerSim::World::Builder()
                   .Server("srv1", 5678)
                   .User("anna", "pw")
                   .User("ben", "b")
                   .Project("Tower")
                   .ProjectId("P-TOWER")
                   .Member("anna")
                   .EventLogRow("100#!anna#!Login")
                   .EventLogRow("not a time#!anna#!Send")
                   .EventLogRow("300#!anna#!Logout")
                   .PerformanceLogRow("100#!cpu#!12")
                   .Build()) {
    // Has to come before LocationOf is used, since CodePassword needs the key below this root.
    IO::fileSystem.SetSpecialLocationRoot(IO::LocationFromPath(QN::UniString(temp_.Path().string())));
  }
  ~TemporaryConnectionTest() override { IO::fileSystem.SetSpecialLocationRoot(IO::Location()); }

  // The path names Tower whatever the test is after; the wanted project is a separate argument of
  // the manager.
  static IO::Location LocationOf(const QN::UniString& user, const QN::UniString& password) {
    IO::Location location(QN::UniString("lan://srv1/P-TOWER"));
    location.SetUserName(user);
    location.SetPassword(OVCB::CodePassword(password));
    location.SetPort(5678);
    return location;
  }

  OVCTest::TempFolder temp_;
  ServerSim::ScopedWorld world_;
};

TEST_F(TemporaryConnectionTest, AMemberReadsTheRowsOfATimeRange) {
  OVCB::TemporaryProjectConnectionManager manager(LocationOf("anna", "pw"), /*secondary=*/false,
                                                  /*findModule13Port=*/false, "P-TOWER");
  // Given the manager's address, so the manager is declared first and destroyed last.
  OVCB::TemporaryReadProjectConnection connection(&manager);
  ASSERT_TRUE(connection.IsOpen());
  OVCB::GetLogEventsService service(manager.GetSessionId(), "", "", 0, 1000);
  ASSERT_EQ(connection.Invoke(service), 0);
  // Times 100 and 300 lie within 0 to 1000; each row sent ends in a newline.
  EXPECT_EQ(service.GetData(), QN::UniString("100#!anna#!Login\n300#!anna#!Logout\n"))
      << "a row without a time is not sent";
  EXPECT_EQ(service.GetSeparator(), QN::UniString("#!"));

  // Both ends of the range count: 300 to 300 still gives the row of time 300.
  OVCB::GetLogEventsService oneRow(manager.GetSessionId(), "", "", 300, 300);
  ASSERT_EQ(connection.Invoke(oneRow), 0);
  EXPECT_EQ(oneRow.GetData(), QN::UniString("300#!anna#!Logout\n"));

  // An unknown session id is answered with a code and not with an exception, so the result of
  // Invoke has to be checked.
  OVCB::GetLogEventsService unknown("S999", "", "", 0, 1000);
  EXPECT_EQ(connection.Invoke(unknown), Communication::ResponseCode::SessionNotFound);
}

TEST_F(TemporaryConnectionTest, LoginsAreCheckedAndOnlyUsersOfTheProjectGetASession) {
  EXPECT_THROW(OVCB::TemporaryProjectConnectionManager(LocationOf("anna", "wrong"), /*secondary=*/false,
                                                       /*findModule13Port=*/false, "P-TOWER"),
               Communication::ResponseContentException);
  EXPECT_THROW(OVCB::TemporaryProjectConnectionManager(LocationOf("anna", ""), /*secondary=*/false,
                                                       /*findModule13Port=*/false, "P-TOWER"),
               Communication::ResponseContentException);
  // ben's login is right, so the constructor succeeds. That he is no member shows only in the
  // empty session id, which callers have to check before they use it.
  OVCB::TemporaryProjectConnectionManager outsider(LocationOf("ben", "b"), /*secondary=*/false,
                                                   /*findModule13Port=*/false, "P-TOWER");
  EXPECT_TRUE(outsider.GetSessionId().IsEmpty());
  // The location still names P-TOWER; the argument P-NONE is what decides.
  OVCB::TemporaryProjectConnectionManager unknown(LocationOf("anna", "pw"), /*secondary=*/false,
                                                  /*findModule13Port=*/false, "P-NONE");
  EXPECT_TRUE(unknown.GetSessionId().IsEmpty());
}

TEST_F(TemporaryConnectionTest, ThePerformanceLogNeedsALogin) {
  // An empty login may connect; the refusal comes with the call.
  Orvane::Client::OrvaneClient anonymous("srv1", 5678, "", "", /*option=*/true);
  QN::UniString data;
  QN::UniString separator;
  EXPECT_THROW(anonymous.GetPerformanceLog(0, 1000, data, separator), Communication::ResponseContentException);
  Orvane::Client::OrvaneClient anna("srv1", 5678, "anna", "pw", /*option=*/true);
  // No session is started: the login alone is enough for this log.
  anna.GetPerformanceLog(0, 1000, data, separator);
  EXPECT_EQ(data, QN::UniString("100#!cpu#!12\n"));
  EXPECT_EQ(separator, QN::UniString("#!"));
}

}  // namespace
