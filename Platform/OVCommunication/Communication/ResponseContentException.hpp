#pragma once

#include <cstdint>

#include <QN/Exceptions.hpp>

namespace Communication {

// The response codes with which a server refuses a request.
struct ResponseCode {
  enum Value : int32_t {
    LoginRefused = 10,     // unknown user or wrong password (also: an empty password)
    UserDisabled = 13,     // the account is disabled
    AccessDenied = 16,     // the user may not use the project
    SessionExists = 17,    // the user already has a session on the project
    SessionNotFound = 19,  // no such session, or the session has no such attribute
    ProjectNotFound = 20,  // no such project on the module
    WriteRefused = 24,     // the project is locked against writing
    LibraryNotFound = 30,  // no such library
    ItemNotFound = 31,     // no such item in the library
    LockHeld = 32,         // another user holds the lock to be released
  };
};

// The server answered and refused the request with a response code.
//
// Thread rules: one thread at a time (a value type).
class ResponseContentException : public QN::IOException {
 public:
  explicit ResponseContentException(int32_t responseCode, const char* file = nullptr, int line = 0);

  int32_t GetResponseCode() const { return responseCode_; }

  const char* GetName() const override { return "Communication::ResponseContentException"; }
  std::unique_ptr<QN::QNException> Clone() const override { return std::make_unique<ResponseContentException>(*this); }
  [[noreturn]] void Rethrow() const override { throw *this; }

 private:
  int32_t responseCode_;
};

}  // namespace Communication
