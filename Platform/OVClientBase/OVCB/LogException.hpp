#pragma once

namespace QN {
class QNException;
}

namespace OVCB {

// Logs a caught exception (its name and message, never argument values) as an error line.
void LogException(const QN::QNException& exception);

// Logs the exception being handled, whatever its kind, as an error line: a QN::QNException as LogException
// does, a standard exception by its text, anything else as an unidentified exception.
// REQUIRES: called inside a catch handler.
void CheckUnidentifiedException();

}  // namespace OVCB
