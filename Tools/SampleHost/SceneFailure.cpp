/*
 * Words the reasons for which a scene or a login fails. FailScene picks one cause and throws it,
 * three switch tables turn numeric codes into English clauses, and LoginProblem tries a login of
 * its own and words a refusal through RefusalText. Nothing is kept between calls, and each table
 * ends in a default, so an unknown code still gives a text. The texts carry no final stop, so they
 * fit behind the colon that FailScene writes.
 */
#include "SceneFailure.hpp"

#include <Communication/CommunicationException.hpp>
#include <Communication/ResponseContentException.hpp>
#include <IO/Errors.hpp>
#include <Orvane/Client/OrvaneClient.hpp>

#include "ProjectAccess/ProjectConnectionBase.hpp"

namespace SampleHost {

void FailScene(const std::string& what, const std::optional<std::string>& cause, const HeadlessUser& user) {
  // The caller's cause wins, and the user's own failure is then not told: "Opening" with the cause
  // "access is denied" gives "Opening: access is denied". An empty string still counts as a cause.
  if (cause) throw SceneFailure(what + ": " + *cause);
  if (user.HasFailed()) throw SceneFailure(what + ": " + user.GetFirstFailure());
  throw SceneFailure(what);
}

std::string RefusalText(int32_t code, const QN::UniString& host, const QN::UniString& login) {
  using Code = Communication::ResponseCode;
  const std::string server = host.ToUtf8();
  const std::string user = login.ToUtf8();
  switch (code) {
    case Code::LoginRefused:
      return server + " refuses the login of " + user + ": an unknown user or a wrong password";
    case Code::UserDisabled:
      return server + " refuses the login of " + user + ": the user is disabled";
    case Code::AccessDenied:
      return server + " refuses " + user + ": the user is no member of the project";
    // The number is told, since no words are known for it: code 77, if unlisted, ends the text
    // with "response code 77".
    default:
      return server + " refuses a request of " + user + " with response code " + std::to_string(code);
  }
}

std::string CheckResultText(int32_t result) {
  using Check = OVC::ProjectConnectionBase;
  switch (result) {
    case Check::Usable:
      return "the project can be used";
    case Check::Failed:
      return "the server cannot be reached, or it failed on the way";
    case Check::Refused:
      return "the server refuses the login, or the user is no member of the project";
    case Check::SessionOnOtherComputer:
      return "the user's session of the project is held on another computer";
    case Check::NotChecked:
      return "the project was not checked";
    case Check::NotListed:
      return "the server lists the project's name in other case, or the user's session there is not the one this "
             "computer keeps";
    case Check::ProjectMissing:
      return "the server has no such project";
    case Check::WriteRefused:
      return "the project may not be written now";
    case Check::VersionMismatch:
      return "the server is of another version";
    default:
      return "a result the check does not give";
  }
}

// Several texts say "it" or "its", so the caller has to name the file or folder in front of them.
std::string FileErrorText(int32_t code) {
  switch (code) {
    case IO::Error::NoSpace:
      return "the disk is full";
    case IO::Error::AccessDenied:
      return "access is denied";
    case IO::Error::NotFound:
      return "it or its folder is not there";
    case IO::Error::AlreadyExists:
      return "something of that name is there";
    case IO::Error::WrongEntryType:
      return "a folder of that name is there, or a file where a folder is expected";
    case IO::Error::IllegalLocation:
      return "its path is too long, or passes through too many links";
    case IO::Error::TooManyOpenFiles:
      return "the program has no file descriptor left";
    case IO::Error::IOFailure:
      return "the disk reports a failure";
    default:
      return "the file library's error " + std::to_string(code);
  }
}

std::optional<std::string> LoginProblem(const QN::UniString& host, uint16_t port, const QN::UniString& login,
                                        const QN::UniString& password) {
  try {
    // Constructing the client is the whole test: it is not used afterwards, and getting past this
    // line means that the login was taken.
    Orvane::Client::OrvaneClient client(host, port, login, password, /*option=*/true);
    return std::nullopt;
  } catch (const Communication::ResponseContentException& e) {
    return RefusalText(e.GetResponseCode(), host, login);
  } catch (const Communication::CommunicationException&) {
    // Communication failures that carry no response code end here; exceptions of other types pass
    // on to the caller.
    return host.ToUtf8() + " cannot be reached";
  }
}

}  // namespace SampleHost
