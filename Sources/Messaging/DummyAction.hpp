#pragma once

#include <QN/ClassInfo.hpp>
#include <QN/InputFrame.hpp>
#include <QN/OutputFrame.hpp>

#include "Messaging/MailAction.hpp"

namespace OVC {

// The library's own message action, id "Dummy": it carries one text and offers the receiver nothing to do.
// Its descriptor is built when the library loads, which also makes the action registry.
//
// Thread rules: one thread at a time.
class DummyAction : public MailAction {
 public:
  // The stored record's class: "DummyAction" 1.0.
  static const QN::ClassInfo& classInfo;

  DummyAction();

  const QN::UniString& GetData() const { return data_; }
  void SetData(const QN::UniString& data) { data_ = data; }

  void Serialize(QN::OChannelX& channel) override;
  void Deserialize(QN::IChannelX& channel) override;
  int32_t Write(QN::OChannel& channel) const override;
  // -7003 for a record of another main version.
  int32_t Read(QN::IChannel& channel) override;
  // Offers nothing.
  void GetActionItems(ClientMail& mail, ActionItems& items) override;

 private:
  int32_t WriteVersion1(QN::OutputFrame& frame) const;
  int32_t ReadVersion1(QN::InputFrame& frame);

  QN::UniString data_;
};

namespace Inner {
// The load-order rows (LibraryLoad.cpp): the descriptor "Dummy", whose registration makes the message-action
// registry (its exit-list entry goes first, so "Dummy" revokes itself before the registry goes), and the
// record's class information "DummyAction" 1.0.
void BuildDummyDescriptor(const char* row);
void BuildDummyActionClassInfo(const char* row);
}  // namespace Inner

}  // namespace OVC
