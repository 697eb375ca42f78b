#pragma once

#include <memory>

#include <QN/Exceptions.hpp>
#include <QN/UniString.hpp>

namespace OVC {

// The monitoring cache's failure: id -7003, name "BinCacheHandlerException". Made from another
// QN::QNException (Rethrown), it carries that one's message, source file and line, and no cause.
//
// Thread rules: one thread at a time (an exception object is a value type).
class BinCacheHandlerException : public QN::GeneralException {
 public:
  static constexpr int32_t kId = -7003;

  BinCacheHandlerException(const char* message, const char* file, int line,
                           const QN::QNException& cause = QN::NoCauseException());
  BinCacheHandlerException(const QN::UniString& message, const char* file, int line,
                           const QN::QNException& cause = QN::NoCauseException());

  // The cache's own exception with `caught`'s message, file and line.
  static BinCacheHandlerException Rethrown(const QN::QNException& caught);

  const char* GetName() const override { return "BinCacheHandlerException"; }
  std::unique_ptr<QN::QNException> Clone() const override;
  [[noreturn]] void Rethrow() const override;
};

}  // namespace OVC
