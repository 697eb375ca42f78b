/*
 * Holds a message's body as a counted string, with null standing for empty.
 */
#include <Orvane/Protocol/Message.hpp>

namespace Orvane::Protocol {

void Message::SetBody(const void* bytes, const uint32_t& count) {
  if (count == 0 || bytes == nullptr) {
    body_.Clear();
    return;
  }
  // A fresh string leaves references handed out earlier with their old bytes.
  body_ = QN::MakeCounted<std::string>(static_cast<const char*>(bytes), count);
}

QN::CountedPtr<std::string> Message::GetBody(uint32_t& count) const {
  count = body_.IsNull() ? 0 : static_cast<uint32_t>(body_->size());
  return body_;
}

}  // namespace Orvane::Protocol
