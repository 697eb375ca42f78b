/*
 * Ties a descriptor's registry entry to its lifetime: the constructor registers it and the
 * destructor revokes it.
 */
#include "Messaging/MailActionDescriptor.hpp"

#include <utility>

namespace OVC {

MailActionDescriptor::MailActionDescriptor(Factory factory, QN::UniString id)
    : registry_(MailActionRegistry::GetInstance()), id_(std::move(id)), factory_(factory) {
  // Checked before registering: no destructor runs after a throwing constructor, so an entry made
  // earlier would dangle.
  if (factory_ == nullptr || id_.IsEmpty()) throw QN::IllegalArgumentException();
  if (registry_) registry_->RegisterAction(this);
}

MailActionDescriptor::~MailActionDescriptor() {
  if (registry_) registry_->RevokeAction(this);
}

}  // namespace OVC
