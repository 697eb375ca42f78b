/*
 * Hands the exception to QN::dbChannel, so callers need no logging header.
 */
#include <Orvane/Common/DebugPrintEx.hpp>

#include <QN/Log.hpp>

namespace Orvane::Common {

void DebugPrintEx(const QN::QNException& exception) { QN::dbChannel.Print(exception); }

}  // namespace Orvane::Common
