#pragma once

namespace QN {
class QNException;
}

namespace OVCB {

// Logs a caught exception (its name and message, never argument values) as an error line.
void LogException(const QN::QNException& exception);

}  // namespace OVCB
