/*
 * Builds exceptions that own copies of their text, file name and cause, so what they report does
 * not depend on the thrower's storage.
 */
#include <QN/Exceptions.hpp>

namespace QN {

QNException::QNException() = default;

QNException::QNException(const char* message, const char* file, int line, int32_t id)
    : QNException(message != nullptr ? UniString(message) : UniString(), file, line, id) {
  // The delegated constructor sets this to true, so a null message has to reset it; an empty
  // string still counts as a message.
  hasMessage_ = message != nullptr;
}

QNException::QNException(const UniString& message, const char* file, int line, int32_t id)
    : message_(message),
      hasMessage_(true),
      file_(file != nullptr ? file : ""),
      line_(line),
      id_(id),
      what_(message.ToUtf8()) {}

QNException::QNException(const UniString& message, const QNException& cause, const char* file, int line, int32_t id)
    : QNException(message, file, line, id) {
  SetCause(cause);
}

QNException::~QNException() = default;

const char* QNException::GetName() const { return "QN::QNException"; }

std::unique_ptr<QNException> QNException::Clone() const { return std::make_unique<QNException>(*this); }

// A throw copies the static type, which is why derived classes override this.
void QNException::Rethrow() const { throw *this; }

const QNException& QNException::GetCause() const {
  static const NoCauseException noCause;
  return cause_ ? *cause_ : noCause;
}

void QNException::SetCause(const QNException& cause) {
  // Storing the placeholder would make HasCause() true.
  if (dynamic_cast<const NoCauseException*>(&cause) != nullptr) return;
  cause_ = cause.Clone();
}

}  // namespace QN
