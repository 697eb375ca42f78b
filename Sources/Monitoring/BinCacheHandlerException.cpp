/*
 * Builds the monitoring cache's exception, directly or from another caught one, and lets code that
 * holds it by its base class copy or throw it whole.
 */
#include "Monitoring/BinCacheHandlerException.hpp"

namespace OVC {

BinCacheHandlerException::BinCacheHandlerException(const char* message, const char* file, int line,
                                                   const QN::QNException& cause)
    : BinCacheHandlerException(QN::UniString(message), file, line, cause) {}

BinCacheHandlerException::BinCacheHandlerException(const QN::UniString& message, const char* file, int line,
                                                   const QN::QNException& cause)
    : QN::GeneralException(message, file, line, kId) {
  // Runs for the default QN::NoCauseException() too, since both constructors end here.
  SetCause(cause);
}

BinCacheHandlerException BinCacheHandlerException::Rethrown(const QN::QNException& caught) {
  return BinCacheHandlerException(caught.GetMessage(), caught.GetFile(), caught.GetLine());
}

std::unique_ptr<QN::QNException> BinCacheHandlerException::Clone() const {
  return std::make_unique<BinCacheHandlerException>(*this);
}

// `throw *this` copies by static type, so without this override a handler for
// BinCacheHandlerException would miss it.
void BinCacheHandlerException::Rethrow() const { throw *this; }

}  // namespace OVC
