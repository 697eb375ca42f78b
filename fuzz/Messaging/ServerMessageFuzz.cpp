#include <cstddef>
#include <cstdint>
#include <string_view>

#include <Orvane/Protocol/Message.hpp>
#include <QN/Exceptions.hpp>
#include <QN/HashTable.hpp>
#include <QN/UniString.hpp>

#include "Messaging/ClientMail.hpp"

namespace {

// The bytes as a message a server sends. The first byte's bits are the read, copy and historical flags and
// whether the server stamped the sending login; then come the header's pairs "key=value" (the key up to the
// first '='), each ended by byte 0x1E, up to the first zero byte; what follows it is the body.
Orvane::Protocol::Message MessageOf(const uint8_t* data, size_t size) {
  Orvane::Protocol::Message message;
  message.SetMailId("M-1");
  if (size == 0) return message;
  const uint8_t flags = data[0];
  message.SetRead((flags & 1) != 0);
  message.SetCopy((flags & 2) != 0);
  message.SetHistorical((flags & 4) != 0);
  if ((flags & 8) != 0) message.SetServerSenderLogin("anna");
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t headerEnd = rest.find('\0');
  std::string_view header = rest.substr(0, headerEnd);
  QN::HashTable<QN::UniString, QN::UniString> pairs;
  while (!header.empty()) {
    const size_t end = header.find('\x1E');
    const std::string_view pair = header.substr(0, end);
    const size_t equals = pair.find('=');
    const std::string_view key = pair.substr(0, equals);
    const std::string_view value = equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1);
    pairs.Put(QN::UniString(key), QN::UniString(value));
    header = end == std::string_view::npos ? std::string_view() : header.substr(end + 1);
  }
  message.SetMailHeader(pairs);
  if (headerEnd != std::string_view::npos) {
    const std::string_view body = rest.substr(headerEnd + 1);
    message.SetBody(body.data(), static_cast<uint32_t>(body.size()));
  }
  return message;
}

// What the inbox shows of a message that was read.
void Look(const OVC::ClientMail& mail) {
  static volatile size_t seen = 0;
  seen = seen + mail.GetBodyTextWithoutLineBreaks().GetLength() + mail.GetParentMailId().GetLength();
}

}  // namespace

// The server forwards what any member's client wrote: both readers of a received message, form A (the
// message client's, read by OrvaneMessageConvertTo) and form B (the management tool's notices, read by the
// constructor), must end with a result or an exception of the library, whatever the header says and the body
// holds, without a large allocation.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Orvane::Protocol::Message message = MessageOf(data, size);
  try {
    OVC::ClientMail mail;
    if (mail.OrvaneMessageConvertTo(message) == 0) Look(mail);
  } catch (const QN::QNException&) {
  }
  try {
    const OVC::ClientMail mail(message);
    Look(mail);
  } catch (const QN::QNException&) {
  }
  return 0;
}
