/*
 * Gives NewMailExists an empty default, so an observer must override only the list-changed hook.
 */
#include "Messaging/MailClientObserver.hpp"

namespace OVC {

MailClientObserver::MailClientObserver() = default;

MailClientObserver::~MailClientObserver() = default;

void MailClientObserver::NewMailExists(MailClient&, MailArrayRef, RefreshMailListReason::Value) {}

}  // namespace OVC
