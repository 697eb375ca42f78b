#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include <QN/UniString.hpp>

#include "HeadlessUser.hpp"

namespace SampleHost {

// Why a scene of the scenario cannot go on. A scene throws it after a call of the library has returned (never
// from a dialog's script, whose frames are the library's); ReportScenario ends the run with it in one line.
//
// Thread rules: one thread at a time (a value type).
class SceneFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws the failure "<what>: <cause>", the cause being `cause` when there is one, else the first thing that
// went wrong with `user`, else none.
[[noreturn]] void FailScene(const std::string& what, const std::optional<std::string>& cause, const HeadlessUser& user);

// What the refusal of `login` on `host` with the response `code` (Communication::ResponseCode) means.
std::string RefusalText(int32_t code, const QN::UniString& host, const QN::UniString& login);

// What the result `result` of a project connection's check (OVC::ProjectConnectionBase::CheckResult) means.
std::string CheckResultText(int32_t result);

// What the file library's error `code` (IO::Error) means.
std::string FileErrorText(int32_t code);

// Asks the server at `host` and the model `port` itself, outside the library, whether it takes the login; none
// when it does, else why not (it cannot be reached, or it refuses the login as RefusalText says).
//
// Thread rules: user-interface thread only (it waits for the server).
std::optional<std::string> LoginProblem(const QN::UniString& host, uint16_t port, const QN::UniString& login,
                                        const QN::UniString& password);

}  // namespace SampleHost
