/*
 * Hands the scripted dialog driver a handler for each kind of window it must answer, then waits to
 * be called back as windows show. The handlers print to the given stream, write numbered pictures
 * and keep the first fault. Alerts take two steps: AnswerAlert chooses the button while the alert
 * shows, and ReportAlerts prints it later from the driver's record. Both use the count of alerts
 * already reported, so a call of ReportAlerts between two requests makes repeated alerts count
 * afresh for the second.
 */
#include "HeadlessUser.hpp"

#include <algorithm>
#include <cstddef>
#include <string>
#include <system_error>
#include <vector>

#include <IO/Location.hpp>
#include <RodEruziri/AlertPicture.hpp>
#include <RodEruziri/PanelPicture.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/Driver.hpp>

#include "ManagementCore/AsyncTaskDialog.hpp"
#include "SceneFailure.hpp"
#include "ServerAccess/AuthenticationFailedDialog.hpp"

namespace SampleHost {

namespace {

using WaitingDialog = Orvane::Server::ManagementTool::GUI::AsyncTaskDialog;
using RefusedLogin = Orvane::Server::ManagementTool::GUI::AuthenticationFailedDialog;

// Why the picture `path` was not written: the picture folder could not be made (`folderError`), or the file
// library refused the file with `code`.
std::string WhyNotWritten(const std::filesystem::path& path, const std::error_code& folderError, int32_t code) {
  // Asked first: without the folder no write was tried, and `code` is then 0 and tells nothing.
  if (folderError) return "its folder cannot be made: " + folderError.message();
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) return "a folder of that name is there";
  return FileErrorText(code);
}

}  // namespace

HeadlessUser::HeadlessUser(ServerSim::World& world, std::FILE* out, std::filesystem::path pictureFolder)
    : world_(world), out_(out), pictureFolder_(std::filesystem::absolute(pictureFolder)) {
  VX::Testing::Reset();
  // Not strict: an alert nobody announced is answered with its first button instead of failing.
  VX::Testing::SetStrict(false);
  VX::Testing::SetFailureHandler([this](const std::string& message) { Fail("dialog driver: " + message); });
  VX::Testing::AnswerUnexpectedAlerts([this](const VX::AlertRecord& alert) { return AnswerAlert(alert); });
  AwaitWaitingDialog();
  AwaitRefusedLogin();
}

// The handlers given to the driver capture this object, so the driver is reset before the members
// they use are destroyed.
HeadlessUser::~HeadlessUser() { VX::Testing::Reset(); }

void HeadlessUser::AwaitWaitingDialog() {
  VX::Testing::OnDialog(WaitingDialog::kDialogId, [this](VX::Testing::DialogDriver& dialog) {
    std::fprintf(out_, "    the waiting dialog \"%s\" showed \"%s\"\n", dialog.Title().ToUtf8().c_str(),
                 dialog.Text(WaitingDialog::kMessageText).ToUtf8().c_str());
    WritePicture(dialog);
    // Registered again before the gates open, since the released request may go on to another
    // waiting dialog, which needs its handler in place.
    AwaitWaitingDialog();
    world_.OpenAllGates();
  });
}

void HeadlessUser::AwaitRefusedLogin() {
  VX::Testing::OnDialog(RefusedLogin::kDialogId, [this](VX::Testing::DialogDriver& dialog) {
    std::fprintf(out_, "    the dialog \"%s\" showed \"%s\": the user cancels\n", dialog.Title().ToUtf8().c_str(),
                 dialog.Text(RefusedLogin::kMessageText).ToUtf8().c_str());
    WritePicture(dialog);
    ++refusedLogins_;
    // Registered again before the click, so that a login refused right after this one finds its
    // handler.
    AwaitRefusedLogin();
    dialog.Click(RefusedLogin::kCancelButton);
  });
}

void HeadlessUser::Fail(const std::string& failure) {
  if (firstFailure_.empty()) firstFailure_ = failure;
}

short HeadlessUser::AnswerAlert(const VX::AlertRecord& alert) {
  const std::vector<VX::AlertRecord>& shown = VX::Testing::GetAlerts();
  const auto sameAlert = [&alert](const VX::AlertRecord& earlier) {
    return earlier.id == alert.id && earlier.message == alert.message;
  };
  const auto tries = static_cast<size_t>(
      std::count_if(shown.begin() + static_cast<std::ptrdiff_t>(reportedAlerts_), shown.end(), sameAlert));
  // `tries` counts the earlier showings since the last report, and the 1 stands for this one. With
  // kMostTries 3, the first two showings get button 1; at the third, 2 + 1 is not below 3 and the
  // user gives up.
  if (tries + 1 < kMostTries) return 1;
  // Buttons are numbered from 1 but stored from 0. With the texts "Try again", "Cancel" and an
  // empty third, `last` goes from 3 to 2, which is "Cancel"; it never goes below 1.
  short last = 3;
  while (last > 1 && alert.buttons[static_cast<size_t>(last - 1)].IsEmpty()) --last;
  Fail("the user gives up: alert " + std::to_string(alert.id) + " \"" + alert.message.ToUtf8() + "\" showed " +
       std::to_string(kMostTries) + " times for one request; it is answered \"" +
       alert.buttons[static_cast<size_t>(last - 1)].ToUtf8() + "\"");
  return last;
}

void HeadlessUser::WritePicture(VX::Testing::DialogDriver& dialog) {
  WritePicture(RodEruziri::RenderWindow(dialog.GetPanel()), "dialog-" + std::to_string(dialog.GetId()));
}

void HeadlessUser::WritePicture(const RodEruziri::NativeImage& picture, const std::string& name) {
  // A new name starts at 0 in the map and is raised before use, so its first file ends in
  // "-1.png". The number is used up even when the write fails.
  const std::string file = name + "-" + std::to_string(++pictures_[name]) + ".png";
  std::error_code error;
  std::filesystem::create_directories(pictureFolder_, error);
  const std::filesystem::path path = pictureFolder_ / file;
  const int32_t failed =
      error ? 0 : RodEruziri::WritePicture(picture, IO::LocationFromPath(QN::UniString(path.string())));
  if (error || failed != 0) {
    std::fprintf(out_, "    its picture cannot be written to %s\n", path.string().c_str());
    Fail("the picture " + path.string() + " cannot be written: " + WhyNotWritten(path, error, failed));
    return;
  }
  std::fprintf(out_, "    its picture: %s\n", file.c_str());
}

void HeadlessUser::ReportAlerts() {
  const std::vector<VX::AlertRecord>& alerts = VX::Testing::GetAlerts();
  // The index is a member, so each alert is reported once over all calls.
  for (; reportedAlerts_ < alerts.size(); ++reportedAlerts_) {
    const VX::AlertRecord& alert = alerts[reportedAlerts_];
    const bool hasButton = alert.answer >= 1 && alert.answer <= 3;
    std::fprintf(out_, "    alert %d \"%s\", answered \"%s\"\n", alert.id, alert.message.ToUtf8().c_str(),
                 hasButton ? alert.buttons[static_cast<size_t>(alert.answer - 1)].ToUtf8().c_str() : "");
    WritePicture(RodEruziri::RenderAlert(alert), "alert-" + std::to_string(alert.id));
  }
}

}  // namespace SampleHost
