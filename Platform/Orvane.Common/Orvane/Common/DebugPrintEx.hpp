#pragma once

namespace QN {
class QNException;
}

namespace Orvane::Common {

// Prints a caught exception with its causes to the base library's debug channel.
void DebugPrintEx(const QN::QNException& exception);

}  // namespace Orvane::Common
