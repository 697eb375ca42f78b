#pragma once

#include <cstdint>
#include <vector>

#include <QN/UniString.hpp>

namespace ServerSim {

// What the server sends of a log for a time range: the rows whose first field (the text before the first
// separator, a decimal time value) lies between `from` and `to`, both included, each followed by a line
// feed. A row whose first field is no number is not sent.
QN::UniString JoinLogRowsBetween(const std::vector<QN::UniString>& rows, const QN::UniString& separator, int32_t from,
                                 int32_t to);

}  // namespace ServerSim
