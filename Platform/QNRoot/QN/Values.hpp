#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <QN/UniString.hpp>

namespace QN {

// Reads a whole decimal integer (optional sign, surrounding white space allowed). Returns false, leaving
// `value` unchanged, when the text is not a number or does not fit.
bool strtovalue(const UniString& text, int64_t& value);
bool strtovalue(const UniString& text, int32_t& value);
bool strtovalue(const UniString& text, uint32_t& value);
bool strtovalue(const UniString& text, double& value);

UniString valuetostr(int64_t value);
UniString valuetostr(double value);

}  // namespace QN
