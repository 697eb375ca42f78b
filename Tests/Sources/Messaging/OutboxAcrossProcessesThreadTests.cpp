#include <gtest/gtest.h>

#include <vector>

#include <IO/Location.hpp>
#include <OVCTest/ChildProcesses.hpp>
#include <OVCTest/NoDiskFlush.hpp>
#include <OVCTest/Pipe.hpp>
#include <OVCTest/TempFolder.hpp>
#include <QN/NamedSemaphore.hpp>
#include <QN/UniString.hpp>

#include "Messaging/ClientMail.hpp"
#include "Messaging/MailListFile.hpp"
#include "Messaging/Outbox.hpp"
#include "OutboxTestSupport.hpp"

namespace {

using OVC::ClientMail;
using OVC::Outbox;
using OVCTest::Outboxes::Bodies;
using OVCTest::Outboxes::Mail;

// Two host processes of the user with the same project open: each has an outbox over the project's one cache
// folder. A process is forked before the test's own outbox is made, since one outbox is live per process.
class OutboxAcrossProcessesTest : public ::testing::Test {
 protected:
  void SetUp() override { QN::NamedSemaphore::SetFolder(locks_.Path() / "locks"); }
  void TearDown() override { QN::NamedSemaphore::SetFolder({}); }

  IO::Location Folder() const { return IO::Location(QN::UniString(cache_.Path().string())); }
  std::vector<QN::UniString> OnDisk() const {
    std::vector<QN::UniString> bodies;
    EXPECT_EQ(OVC::MailListFile::Read(OVC::MailListFile::LocationIn(Folder(), OVC::MailListFile::kOutboxName),
                                      [&](const ClientMail& mail) { bodies.push_back(mail.GetBodyText()); }),
              0);
    return bodies;
  }

  OVCTest::TempFolder cache_;
  OVCTest::TempFolder locks_;
};

// The other process reads the outbox when this one does, then queues a message and sends the oldest; this
// process queues one afterwards. Its save keeps the other's message and does not bring back the one sent.
TEST_F(OutboxAcrossProcessesTest, ASaveKeepsTheOtherProcesssQueuedMessageAndDropsTheOneItSent) {
  {
    Outbox first(nullptr, Folder());
    first.AddMail(Mail("one"));
    first.AddMail(Mail("two"));
  }
  OVCTest::ChildProcesses children;
  OVCTest::Pipe read;
  OVCTest::Pipe go;
  const pid_t other = children.Start([&] {
    Outbox outbox(nullptr, Folder());
    read.Send();
    if (!go.Receive()) return 2;
    outbox.AddMail(Mail("queued there"));
    outbox.RemoveMail(*outbox.GetFirstMail());  // the server took it
    return 0;
  });
  ASSERT_GT(other, 0);
  ASSERT_TRUE(read.Receive());
  Outbox outbox(nullptr, Folder());
  ASSERT_EQ(Bodies(outbox), (std::vector<QN::UniString>{"one", "two"}));
  go.Send();
  ASSERT_EQ(children.Wait(other), 0);

  outbox.AddMail(Mail("queued here"));
  const std::vector<QN::UniString> all = {"two", "queued there", "queued here"};
  EXPECT_EQ(OnDisk(), all);
  EXPECT_EQ(Bodies(outbox), all);
}

constexpr int kMessagesEach = 15;

// Queues "<name>-0" ... "<name>-14", one save each, in an outbox read before the other process queued anything.
int QueueMessages(const IO::Location& folder, const char* name, const OVCTest::Pipe& read, const OVCTest::Pipe& go) {
  const OVCTest::NoDiskFlush noFlush;  // thirty locked saves in a row, on a disk the other tests keep busy
  Outbox outbox(nullptr, folder);
  read.Send();
  if (!go.Receive()) return 2;
  for (int i = 0; i < kMessagesEach; ++i) outbox.AddMail(Mail(QN::UniString::Printf("%s-%d", name, i)));
  return 0;
}

// Two processes queue messages at the same time, each save reading and replacing the whole file: the file
// ends with every message of both, each process's in its order.
TEST_F(OutboxAcrossProcessesTest, TwoProcessesQueueingAtOnceKeepEveryMessageOfBoth) {
  OVCTest::ChildProcesses children;
  OVCTest::Pipe read;
  OVCTest::Pipe go;
  const pid_t anna = children.Start([&] { return QueueMessages(Folder(), "anna", read, go); });
  const pid_t ben = children.Start([&] { return QueueMessages(Folder(), "ben", read, go); });
  ASSERT_GT(anna, 0);
  ASSERT_GT(ben, 0);
  ASSERT_TRUE(read.Receive());
  ASSERT_TRUE(read.Receive());
  go.Send();
  go.Send();
  EXPECT_EQ(children.Wait(anna), 0);
  EXPECT_EQ(children.Wait(ben), 0);

  std::vector<QN::UniString> annas;
  std::vector<QN::UniString> bens;
  for (const QN::UniString& body : OnDisk()) (body.ToUtf8().starts_with("anna") ? annas : bens).push_back(body);
  ASSERT_EQ(annas.size(), static_cast<size_t>(kMessagesEach));
  ASSERT_EQ(bens.size(), static_cast<size_t>(kMessagesEach));
  for (int i = 0; i < kMessagesEach; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(annas[i], QN::UniString::Printf("anna-%d", i));
    EXPECT_EQ(bens[i], QN::UniString::Printf("ben-%d", i));
  }
}

}  // namespace
