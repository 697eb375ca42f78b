#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include <RodEruziri/NativeImage.hpp>
#include <ServerSim/World.hpp>
#include <VX/Alerts.hpp>
#include <VX/Resources.hpp>

namespace VX::Testing {
class DialogDriver;
}

namespace SampleHost {

// Plays the person at the screen. The dialogs have no screen here, so the dialog library's scripted driver
// answers in the user's place, as the tests drive it:
// - each "Communicating with Server" dialog is reported with its texts and a picture of it is written into
//   the picture folder (dialog-<id>-<n>.png, n counting the dialog's showings from 1), then the requests the
//   simulated server holds are let go (a scenario holds one so that the dialog has a reason to show);
// - each alert is answered with its first button ("Try again" where the alert offers it) and reported by
//   ReportAlerts, with a picture of it showing the answer (alert-<id>-<n>.png); an alert that shows a
//   kMostTries-th time since the last report (a request that fails each time it is tried again) is answered
//   with its last button ("Cancel") instead, which counts as a fault;
// - each "Authentication Failed" dialog (a refused login) is reported with its message and a picture
//   (dialog-32433-<n>.png) and cancelled: the user knows no other login;
// - anything the driver finds wrong (a dialog that never closes, an alert that does not exist) counts as a
//   fault.
// The first fault is kept for the one line that ends the run (see SceneFailure.hpp); nothing is printed to
// standard error here.
//
// Thread rules: user-interface thread only. One object exists at a time.
class HeadlessUser {
 public:
  // How often the user answers one alert with its first button before giving up.
  static constexpr size_t kMostTries = 3;

  // Pictures go into `pictureFolder` (a relative one from the working folder), which is made when missing; a
  // picture that cannot be written (a folder of its name is in the way) counts as a fault, which names it and why.
  HeadlessUser(ServerSim::World& world, std::FILE* out, std::filesystem::path pictureFolder);
  ~HeadlessUser();
  HeadlessUser(const HeadlessUser&) = delete;
  HeadlessUser& operator=(const HeadlessUser&) = delete;

  // Prints the alerts shown since the last call, each with the button chosen.
  void ReportAlerts();
  // Writes a picture of the dialog into the picture folder and prints its name.
  void WritePicture(VX::Testing::DialogDriver& dialog);
  // Writes `picture` (of an alert, a bubble, ...) as <name>-<n>.png, n counting the pictures of that name
  // from 1, and prints the file's name.
  void WritePicture(const RodEruziri::NativeImage& picture, const std::string& name);
  // Whether the driver reported anything wrong or the user gave up on an alert.
  bool HasFailed() const { return !firstFailure_.empty(); }
  // What went wrong first, as "dialog driver: ..." or "the user gives up: ..."; empty when nothing did.
  const std::string& GetFirstFailure() const { return firstFailure_; }
  // How many "Authentication Failed" dialogs the user has cancelled.
  size_t CountRefusedLogins() const { return refusedLogins_; }

 private:
  void AwaitWaitingDialog();
  void AwaitRefusedLogin();
  short AnswerAlert(const VX::AlertRecord& alert);
  void Fail(const std::string& failure);

  ServerSim::World& world_;
  std::FILE* out_;
  std::filesystem::path pictureFolder_;
  std::map<std::string, int> pictures_;
  size_t reportedAlerts_ = 0;
  size_t refusedLogins_ = 0;
  std::string firstFailure_;
};

}  // namespace SampleHost
