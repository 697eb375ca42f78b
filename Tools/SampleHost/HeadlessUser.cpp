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

namespace SampleHost {

namespace {

using WaitingDialog = Orvane::Server::ManagementTool::GUI::AsyncTaskDialog;

// Why the picture `path` was not written: the picture folder could not be made (`folderError`), or the file
// library refused the file with `code`.
std::string WhyNotWritten(const std::filesystem::path& path, const std::error_code& folderError, int32_t code) {
  if (folderError) return "its folder cannot be made: " + folderError.message();
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) return "a folder of that name is there";
  return "the file library's error " + std::to_string(code);
}

}  // namespace

HeadlessUser::HeadlessUser(ServerSim::World& world, std::FILE* out, std::filesystem::path pictureFolder)
    : world_(world), out_(out), pictureFolder_(std::filesystem::absolute(pictureFolder)) {
  VX::Testing::Reset();
  // Not strict: an alert nobody announced is answered with its first button instead of failing.
  VX::Testing::SetStrict(false);
  VX::Testing::SetFailureHandler([this](const std::string& message) {
    ++failures_;
    std::fprintf(stderr, "dialog driver: %s\n", message.c_str());
  });
  VX::Testing::AnswerUnexpectedAlerts([this](const VX::AlertRecord& alert) { return AnswerAlert(alert); });
  AwaitWaitingDialog();
}

HeadlessUser::~HeadlessUser() { VX::Testing::Reset(); }

void HeadlessUser::AwaitWaitingDialog() {
  VX::Testing::OnDialog(WaitingDialog::kDialogId, [this](VX::Testing::DialogDriver& dialog) {
    std::fprintf(out_, "    the waiting dialog \"%s\" showed \"%s\"\n", dialog.Title().ToUtf8().c_str(),
                 dialog.Text(WaitingDialog::kMessageText).ToUtf8().c_str());
    WritePicture(dialog);
    AwaitWaitingDialog();
    world_.OpenAllGates();
  });
}

short HeadlessUser::AnswerAlert(const VX::AlertRecord& alert) {
  const std::vector<VX::AlertRecord>& shown = VX::Testing::GetAlerts();
  const auto sameAlert = [&alert](const VX::AlertRecord& earlier) {
    return earlier.id == alert.id && earlier.message == alert.message;
  };
  const auto tries = static_cast<size_t>(
      std::count_if(shown.begin() + static_cast<std::ptrdiff_t>(reportedAlerts_), shown.end(), sameAlert));
  if (tries + 1 < kMostTries) return 1;
  short last = 3;
  while (last > 1 && alert.buttons[static_cast<size_t>(last - 1)].IsEmpty()) --last;
  ++failures_;
  std::fprintf(stderr, "The user gives up: alert %d \"%s\" showed %zu times for one request; it is answered \"%s\"\n",
               alert.id, alert.message.ToUtf8().c_str(), kMostTries,
               alert.buttons[static_cast<size_t>(last - 1)].ToUtf8().c_str());
  return last;
}

void HeadlessUser::WritePicture(VX::Testing::DialogDriver& dialog) {
  WritePicture(RodEruziri::RenderWindow(dialog.GetPanel()), "dialog-" + std::to_string(dialog.GetId()));
}

void HeadlessUser::WritePicture(const RodEruziri::NativeImage& picture, const std::string& name) {
  const std::string file = name + "-" + std::to_string(++pictures_[name]) + ".png";
  std::error_code error;
  std::filesystem::create_directories(pictureFolder_, error);
  const std::filesystem::path path = pictureFolder_ / file;
  const int32_t failed =
      error ? 0 : RodEruziri::WritePicture(picture, IO::LocationFromPath(QN::UniString(path.string())));
  if (error || failed != 0) {
    std::fprintf(out_, "    its picture cannot be written to %s\n", path.string().c_str());
    ++failures_;
    // Told once, for the first picture that cannot be written: the later ones mostly fail for the same reason.
    if (!pictureFailed_) {
      std::fprintf(stderr, "The picture %s cannot be written: %s\n", path.string().c_str(),
                   WhyNotWritten(path, error, failed).c_str());
    }
    pictureFailed_ = true;
    return;
  }
  std::fprintf(out_, "    its picture: %s\n", file.c_str());
}

void HeadlessUser::ReportAlerts() {
  const std::vector<VX::AlertRecord>& alerts = VX::Testing::GetAlerts();
  for (; reportedAlerts_ < alerts.size(); ++reportedAlerts_) {
    const VX::AlertRecord& alert = alerts[reportedAlerts_];
    const bool hasButton = alert.answer >= 1 && alert.answer <= 3;
    std::fprintf(out_, "    alert %d \"%s\", answered \"%s\"\n", alert.id, alert.message.ToUtf8().c_str(),
                 hasButton ? alert.buttons[static_cast<size_t>(alert.answer - 1)].ToUtf8().c_str() : "");
    WritePicture(RodEruziri::RenderAlert(alert), "alert-" + std::to_string(alert.id));
  }
}

}  // namespace SampleHost
