/*
 * Implements a message action that carries one text, and builds the two load-time objects behind
 * it: the descriptor through which the registry creates the action by id, and the class
 * information that frames its stored record. The text has two separate encodings: the channel form
 * is UTF-8 with its length and no frame, while the record form puts the string's own format inside
 * a versioned frame.
 */
#include "Messaging/DummyAction.hpp"

#include <QN/IBinaryChannelUtilities.hpp>
#include <QN/InputFrame.hpp>
#include <QN/OBinaryChannelUtilities.hpp>
#include <QN/OutputFrame.hpp>

#include "Base/LibraryExitList.hpp"
#include "Base/LoadTimeObject.hpp"
#include "Messaging/MailActionDescriptor.hpp"
#include "Messaging/MailActionRegistry.hpp"
#include "Messaging/RecordResults.hpp"

namespace OVC {

namespace {

MailActionRef NewDummyAction() { return MailActionRef(new DummyAction()); }

constinit Inner::LoadTimeObject<QN::ClassInfo> dummyClassInfo;
// Registers "Dummy" from load to unload.
constinit Inner::LoadTimeObject<MailActionDescriptor> dummyDescriptor;

}  // namespace

// Bound at compile time to the holder's storage, so the reference itself is valid before
// BuildDummyActionClassInfo runs, but the object behind it exists only from that build until its
// exit-list entry runs.
constinit const QN::ClassInfo& DummyAction::classInfo = dummyClassInfo.Get();

void Inner::BuildDummyDescriptor(const char* row) {
  // After an earlier ReleaseInstance the library's reference is empty, and a descriptor built then
  // would copy that empty reference and register nothing, so the registry is made first.
  MailActionRegistry::MakeInstance();
  AtLibraryExit("message-action registry", [] { MailActionRegistry::ReleaseInstance(); });
  dummyDescriptor.Build(&NewDummyAction, "Dummy");
  AtLibraryExit(row, [] { dummyDescriptor.Destroy(); });
}

void Inner::BuildDummyActionClassInfo(const char* row) {
  dummyClassInfo.Build("DummyAction", QN::ClassVersion(1, 0));
  AtLibraryExit(row, [] { dummyClassInfo.Destroy(); });
}

DummyAction::DummyAction() { SetId("Dummy"); }

void DummyAction::Serialize(QN::OChannelX& channel) {
  QN::OBinaryChannelUtilities::WriteUniStringAsUTF8(channel, data_, QN::UTF8Serialization::WithLength,
                                                    /*withByteOrderMark=*/false);
}

void DummyAction::Deserialize(QN::IChannelX& channel) {
  data_ = QN::IBinaryChannelUtilities::ReadUniStringAsUTF8(channel, QN::UTF8Serialization::WithLength,
                                                           /*skipByteOrderMark=*/false, /*rejectInvalid=*/false);
}

int32_t DummyAction::Write(QN::OChannel& channel) const {
  QN::OutputFrame frame(channel, classInfo, QN::FrameAccess::ThroughFrame);
  // For a frame of another main version no text is written, and the result is that of closing the
  // frame.
  if (frame.GetMajorVersion() != 1) return frame.Close();
  return frame.Finish(WriteVersion1(frame));
}

int32_t DummyAction::Read(QN::IChannel& channel) {
  QN::InputFrame frame(channel, classInfo, QN::FrameAccess::ThroughFrame);
  // The status is tested before the version, so a frame that failed to open reports its own status
  // and not kDamagedRecord.
  if (frame.GetStatus() != 0) return frame.GetStatus();
  if (frame.GetMajorVersion() != 1) return kDamagedRecord;
  return frame.Finish(ReadVersion1(frame));
}

void DummyAction::GetActionItems(ClientMail&, ActionItems&) {}

int32_t DummyAction::WriteVersion1(QN::OutputFrame& frame) const { return data_.Write(frame); }

int32_t DummyAction::ReadVersion1(QN::InputFrame& frame) { return data_.Read(frame); }

}  // namespace OVC
