/*
 * Anchors the result observer's protected constructor and virtual destructor, both defaulted.
 */
#include "Messaging/MailClientActionResultObserver.hpp"

namespace OVC {

MailClientActionResultObserver::MailClientActionResultObserver() = default;

MailClientActionResultObserver::~MailClientActionResultObserver() = default;

}  // namespace OVC
