#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include <QN/UniString.hpp>

namespace QN {

// Root of every failure that travels through the library. An exception carries a message (or none), the
// source file and line that raised it, a numeric id and an optional cause. The cause is a clone owned by the
// exception, so it outlives the handler that caught the original. Without a cause, GetCause() names the
// shared NoCauseException instance.
//
// Thread rules: an exception object is a value; copies may travel between threads.
class QNException : public std::exception {
 public:
  QNException();
  explicit QNException(const char* message, const char* file = nullptr, int line = 0, int32_t id = 0);
  explicit QNException(const UniString& message, const char* file = nullptr, int line = 0, int32_t id = 0);
  QNException(const UniString& message, const QNException& cause, const char* file, int line, int32_t id = 0);
  ~QNException() override;

  QNException(const QNException&) = default;
  QNException& operator=(const QNException&) = default;

  // The class name, e.g. "QN::IOException".
  virtual const char* GetName() const;
  // A copy of the most derived type.
  virtual std::unique_ptr<QNException> Clone() const;
  // Throws a copy of the most derived type.
  [[noreturn]] virtual void Rethrow() const;

  bool HasMessage() const { return hasMessage_; }
  const UniString& GetMessage() const { return message_; }
  const char* GetFile() const { return file_.c_str(); }
  int GetLine() const { return line_; }
  int32_t GetID() const { return id_; }
  void SetID(int32_t id) { id_ = id; }

  bool HasCause() const { return cause_ != nullptr; }
  const QNException& GetCause() const;
  // Keeps a clone of `cause`. A NoCauseException (what GetCause() names when there is none, and the usual
  // default of an optional cause argument) leaves the exception without a cause.
  void SetCause(const QNException& cause);

  // The message as UTF-8 (empty when there is none).
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  UniString message_;
  bool hasMessage_ = false;
  std::string file_;
  int line_ = 0;
  int32_t id_ = 0;
  std::shared_ptr<const QNException> cause_;
  std::string what_;
};

}  // namespace QN

// Declares an exception class `Name` deriving from `Base`, with `Base`'s constructors and the name text
// `NameText` (conventionally the qualified class name).
#define QN_DECLARE_EXCEPTION(Name, Base, NameText)                                                      \
  class Name : public Base {                                                                            \
   public:                                                                                              \
    using Base::Base;                                                                                   \
    const char* GetName() const override { return NameText; }                                           \
    std::unique_ptr<::QN::QNException> Clone() const override { return std::make_unique<Name>(*this); } \
    [[noreturn]] void Rethrow() const override { throw *this; }                                         \
  }

namespace QN {

QN_DECLARE_EXCEPTION(NoCauseException, QNException, "QN::NoCauseException");
QN_DECLARE_EXCEPTION(GeneralException, QNException, "QN::GeneralException");
QN_DECLARE_EXCEPTION(RunTimeErrorException, GeneralException, "QN::RunTimeErrorException");
QN_DECLARE_EXCEPTION(LogicErrorException, GeneralException, "QN::LogicErrorException");
QN_DECLARE_EXCEPTION(IOException, GeneralException, "QN::IOException");
QN_DECLARE_EXCEPTION(OutOfMemoryException, RunTimeErrorException, "QN::OutOfMemoryException");
QN_DECLARE_EXCEPTION(InternalErrorException, RunTimeErrorException, "QN::InternalErrorException");
QN_DECLARE_EXCEPTION(InterruptedException, GeneralException, "QN::InterruptedException");
QN_DECLARE_EXCEPTION(PreconditionException, LogicErrorException, "QN::PreconditionException");
QN_DECLARE_EXCEPTION(ClassCastException, LogicErrorException, "QN::ClassCastException");
QN_DECLARE_EXCEPTION(IllegalArgumentException, PreconditionException, "QN::IllegalArgumentException");
QN_DECLARE_EXCEPTION(NullReferenceException, IllegalArgumentException, "QN::NullReferenceException");
QN_DECLARE_EXCEPTION(IllegalReferenceException, IllegalArgumentException, "QN::IllegalReferenceException");
QN_DECLARE_EXCEPTION(IllegalTypeException, IllegalArgumentException, "QN::IllegalTypeException");
QN_DECLARE_EXCEPTION(DataIntegrityException, IOException, "QN::DataIntegrityException");

}  // namespace QN

// Throws `Type` with a message and the current source file and line.
#define QN_THROW(Type, message) throw Type((message), __FILE__, __LINE__)
// Throws `Type` with a message, the current source file and line, and `cause` as its cause.
#define QN_THROW_CAUSED(Type, message, cause) throw Type(::QN::UniString(message), (cause), __FILE__, __LINE__)
