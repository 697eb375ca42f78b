#include "Messaging/DummyAction.hpp"

#include <QN/IBinaryChannelUtilities.hpp>
#include <QN/InputFrame.hpp>
#include <QN/OBinaryChannelUtilities.hpp>
#include <QN/OutputFrame.hpp>

#include "Messaging/MailActionDescriptor.hpp"
#include "Messaging/RecordResults.hpp"

namespace OVC {

const QN::ClassInfo DummyAction::classInfo("DummyAction", QN::ClassVersion(1, 0));

namespace {

MailActionRef NewDummyAction() { return MailActionRef(new DummyAction()); }

// Built when the library loads: makes the registry and registers "Dummy" until the library unloads.
const MailActionDescriptor dummyDescriptor(&NewDummyAction, "Dummy");

}  // namespace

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
  QN::OutputFrame frame(channel, classInfo);
  if (frame.GetMajorVersion() != 1) return frame.Close();
  return frame.Finish(WriteVersion1(channel));
}

int32_t DummyAction::Read(QN::IChannel& channel) {
  QN::InputFrame frame(channel, classInfo);
  if (frame.GetStatus() != 0) return frame.GetStatus();
  if (frame.GetMajorVersion() != 1) return kDamagedRecord;
  return frame.Finish(ReadVersion1(channel));
}

void DummyAction::GetActionItems(ClientMail&, ActionItems&) {}

int32_t DummyAction::WriteVersion1(QN::OChannel& channel) const { return data_.Write(channel); }

int32_t DummyAction::ReadVersion1(QN::IChannel& channel) { return data_.Read(channel); }

}  // namespace OVC
