/*
 * Checks how mail action kinds are found by id and how a DummyAction survives being written and
 * read back. A MailActionDescriptor ties an id to a factory for as long as it lives, and
 * CreateMailAction goes from the id to a new action. The registry is shared by the whole process,
 * so the tests register under ids of their own and let scoped descriptors take them out again. The
 * last two tests cover the record form, the channel form and a record whose version does not
 * match.
 */
#include <gtest/gtest.h>

#include <IO/MemoryIChannel.hpp>
#include <IO/MemoryOChannel.hpp>
#include <QN/MemoryIBinaryChannel.hpp>
#include <QN/MemoryOBinaryChannel.hpp>
#include <QN/OutputFrame.hpp>

#include "Messaging/DummyAction.hpp"
#include "Messaging/MailActionDescriptor.hpp"
#include "Messaging/MailActionRegistry.hpp"

namespace {

using OVC::DummyAction;
using OVC::MailActionDescriptor;
using OVC::MailActionRef;
using OVC::MailActionRegistry;

MailActionRef NewDummy() { return MailActionRef(new DummyAction()); }
// Differs from NewDummy only in the data it sets, so an action's data tells which factory made it.
MailActionRef NewDummyWithData() {
  auto* action = new DummyAction();
  action->SetData("second");
  return MailActionRef(action);
}

// The cast is unchecked: the action must be non-null and really a DummyAction.
QN::UniString DataOf(const MailActionRef& action) { return static_cast<DummyAction&>(*action).GetData(); }

TEST(MailActionRegistry, TheBuiltInDummyKindIsRegisteredFromLoadOn) {
  MailActionDescriptor* descriptor = MailActionRegistry::GetRegistry().GetActionDescriptor("Dummy");
  ASSERT_NE(descriptor, nullptr);
  EXPECT_EQ(descriptor->GetId(), "Dummy");
  MailActionRef action = OVC::CreateMailAction("Dummy");
  ASSERT_NE(dynamic_cast<DummyAction*>(action.Get()), nullptr);
  EXPECT_EQ(action->GetId(), "Dummy");
  EXPECT_TRUE(DataOf(action).IsEmpty());
  EXPECT_NE(OVC::CreateMailAction("Dummy"), action) << "every call makes a new action";
}

TEST(MailActionRegistry, ADuplicateIdKeepsTheFirstAndItsDestructionLeavesTheFirstRegistered) {
  MailActionDescriptor first(&NewDummy, "Test.Kind");
  {
    MailActionDescriptor duplicate(&NewDummyWithData, "Test.Kind");
    EXPECT_EQ(MailActionRegistry::GetRegistry().GetActionDescriptor("Test.Kind"), &first);
  }
  // The duplicate's destructor has run by now; had it removed the entry by id alone, this lookup
  // would give null.
  EXPECT_EQ(MailActionRegistry::GetRegistry().GetActionDescriptor("Test.Kind"), &first);
  EXPECT_TRUE(DataOf(OVC::CreateMailAction("Test.Kind")).IsEmpty()) << "made by the first descriptor's factory";
}

TEST(MailActionRegistry, AnIdIsRegisteredUntilItsOwnDescriptorGoes) {
  { MailActionDescriptor scoped(&NewDummy, "Test.Scoped"); }
  EXPECT_EQ(MailActionRegistry::GetRegistry().GetActionDescriptor("Test.Scoped"), nullptr);
  EXPECT_TRUE(OVC::CreateMailAction("Test.Scoped").IsNull());
}

TEST(MailActionRegistry, ANullFactoryOrAnEmptyIdIsRefusedAndRegistersNothing) {
  EXPECT_THROW(MailActionDescriptor(nullptr, "Test.NoFactory"), QN::IllegalArgumentException);
  // A constructor that throws gets no destructor call, so an entry made before the throw would
  // stay behind as a dangling pointer.
  EXPECT_EQ(MailActionRegistry::GetRegistry().GetActionDescriptor("Test.NoFactory"), nullptr);
  EXPECT_THROW(MailActionDescriptor(&NewDummy, ""), QN::IllegalArgumentException);
  EXPECT_EQ(MailActionRegistry::GetRegistry().GetActionDescriptor(""), nullptr);
}

TEST(MailActionRegistry, AnUnregisteredIdMakesNothingAndReadsNothing) {
  EXPECT_TRUE(OVC::CreateMailAction("Test.Unknown").IsNull());
  const std::byte bytes[8] = {};
  QN::MemoryIBinaryChannel memory(bytes, sizeof bytes);
  QN::IChannelX channel(memory);
  EXPECT_THROW(OVC::CreateAndDeserializeMailAction("Test.Unknown", channel), QN::NullReferenceException);
  // Position 0 of 8 shows that the id is resolved before the channel is touched.
  EXPECT_EQ(memory.GetPosition(), 0u);
}

TEST(DummyAction, ItsRecordAndItsChannelFormKeepTheData) {
  DummyAction written;
  written.SetData("x");
  IO::MemoryOChannel record;
  ASSERT_EQ(written.Write(record), 0);
  ASSERT_EQ(record.Flush(), 0);
  IO::MemoryIChannel recordInput(record.GetDestination(), record.GetDataSize());
  DummyAction fromRecord;
  ASSERT_EQ(fromRecord.Read(recordInput), 0);
  EXPECT_EQ(fromRecord.GetData(), "x");

  QN::MemoryOBinaryChannel bytes;
  // Writer and reader both name network byte order; the two sides must agree for the data to come
  // back.
  QN::OChannelX out(bytes, QN::GetNetworkByteOrderOProtocolX());
  written.Serialize(out);
  QN::MemoryIBinaryChannel memory(bytes.GetContent());
  QN::IChannelX in(memory, QN::GetNetworkByteOrderIProtocolX());
  MailActionRef fromChannel = OVC::CreateAndDeserializeMailAction("Dummy", in);
  EXPECT_EQ(DataOf(fromChannel), "x");
}

TEST(DummyAction, ARecordOfAnotherMainVersionReadsAsDamaged) {
  IO::MemoryOChannel record;
  {
    // The frame is built by hand to give the record main version 2, which DummyAction's own Write
    // would not produce. The inner scope ends the frame before the flush.
    QN::OutputFrame frame(record, QN::ClassInfo("DummyAction", QN::ClassVersion(2, 0)));
    ASSERT_EQ(frame.Finish(QN::UniString("x").Write(record)), 0);
  }
  ASSERT_EQ(record.Flush(), 0);
  IO::MemoryIChannel input(record.GetDestination(), record.GetDataSize());
  DummyAction action;
  EXPECT_EQ(action.Read(input), -7003);
  // The payload "x" is well formed, so empty data means the version mismatch stopped the read
  // before it changed the action.
  EXPECT_TRUE(action.GetData().IsEmpty());
}

}  // namespace
