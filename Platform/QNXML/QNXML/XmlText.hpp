#pragma once

#include <string_view>

#include <QN/UniString.hpp>

namespace QNXML {

// The characters an XML 1.0 document can hold: tab, line feed, carriage return, U+0020 to U+D7FF,
// U+E000 to U+FFFD and, as surrogate pairs, U+10000 and above. Control characters, unpaired surrogates,
// U+FFFE and U+FFFF cannot be written in any form, not even as character references.
//
// Thread rules: any thread.

// Whether XML 1.0 can hold every character of `text` (UTF-16).
bool IsXmlText(std::u16string_view text);

// `text` with each character XML 1.0 cannot hold replaced by U+FFFD.
QN::UniString WithXmlCharactersOnly(const QN::UniString& text);

}  // namespace QNXML
