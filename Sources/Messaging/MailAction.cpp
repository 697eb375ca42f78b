/*
 * Defines the action base's constructor and destructor out of line.
 */
#include "Messaging/MailAction.hpp"

namespace OVC {

MailAction::MailAction() = default;

MailAction::~MailAction() = default;

}  // namespace OVC
