#pragma once

#include <QN/UniString.hpp>

#include "Messaging/DummyAction.hpp"
#include "Messaging/MailAction.hpp"

namespace OVCTest {

// A message's action that only carries its data, for tests of the message record.
inline OVC::MailActionRef DummyMailAction(const QN::UniString& data) {
  auto* action = new OVC::DummyAction();
  action->SetData(data);
  return OVC::MailActionRef(action);
}

}  // namespace OVCTest
