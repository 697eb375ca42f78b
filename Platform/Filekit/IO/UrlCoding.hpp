#pragma once

#include <optional>

#include <QN/UniString.hpp>

// Percent-encoding of URL parts (internal to the file library).
namespace IO::UrlCoding {

// The UTF-8 bytes of `text`, each byte outside A-Z a-z 0-9 - . _ ~ written as %XX (upper-case hex).
QN::UniString Encode(const QN::UniString& text);
// The text whose encoding `encoded` is: every %XX decoded, the bytes read as strict UTF-8. Characters that
// were not encoded are taken as they are. Nothing when an escape is malformed or the bytes are not UTF-8.
std::optional<QN::UniString> Decode(const QN::UniString& encoded);

}  // namespace IO::UrlCoding
