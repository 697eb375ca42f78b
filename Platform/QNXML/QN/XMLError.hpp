#pragma once

#include <cstdint>

// Result codes of the XML channels. 0 is success.
namespace QN::XMLError {

inline constexpr int32_t NoError = 0;
// The input is not a well-formed XML document (or is too large to be one of ours).
inline constexpr int32_t DocumentDamaged = static_cast<int32_t>(0x81020101u);
// No element of that name follows at the reading position.
inline constexpr int32_t ElementNotFound = static_cast<int32_t>(0x81020102u);
// The element's text is not a value of the type asked for.
inline constexpr int32_t ValueInvalid = static_cast<int32_t>(0x81020103u);
// An element end without an open element, or a call out of the document's order.
inline constexpr int32_t WrongOrder = static_cast<int32_t>(0x81020104u);
// A name that is not an XML name, or a text with characters XML cannot hold.
inline constexpr int32_t UnwritableText = static_cast<int32_t>(0x81020105u);
// The document grew beyond the limit the channel was made with.
inline constexpr int32_t DocumentTooLarge = static_cast<int32_t>(0x81020106u);

}  // namespace QN::XMLError
