#include "ProjectSharing.hpp"

#include <optional>
#include <string>
#include <vector>

#include <IO/Location.hpp>
#include <VX/ModalDialog.hpp>
#include <VX/Testing/Driver.hpp>
#include <VX/Testing/ScopedScript.hpp>

#include "ProjectAccess/ProjectConnectionInfo.hpp"
#include "ProjectAccess/ShareProjectDialog.hpp"
#include "ProjectAccess/SharedProjectAccess.hpp"
#include "SceneFailure.hpp"

namespace SampleHost {

namespace {

using OVC::ShareProjectDialog;
using VX::Testing::DialogDriver;

// How long the user waits for the server's checks to allow sharing: inside the driver's watchdog.
constexpr int64_t kShareWaitMs = 8000;
// The alert of a name the server has already.
constexpr VX::ResourceId kNameExistsAlert = 32030;

// Why the server did not create the project `name`, as the alert the share dialog showed says.
std::string WhyNotCreated(const VX::AlertRecord& alert, const QN::UniString& name) {
  const std::string shown = "alert " + std::to_string(alert.id) + " \"" + alert.message.ToUtf8() + "\"";
  if (alert.id == kNameExistsAlert)
    return "the server has a project named \"" + name.ToUtf8() + "\" already (" + shown + ")";
  return "the server did not create it (" + shown + ")";
}

// The user chooses the scene's server, names the project and shares it; or cancels when sharing is not
// possible in time, saying so in `cancelled`.
void AnswerShareDialog(DialogDriver& dialog, const OpeningScene& scene, const QN::UniString& name, HeadlessUser& user,
                       std::optional<std::string>& cancelled, std::FILE* out) {
  std::fprintf(out, "    the share dialog \"%s\" showed\n", dialog.Title().ToUtf8().c_str());
  ChooseServer(dialog, ShareProjectDialog::kServerPopup, ServerName(scene), out);
  dialog.SetText(ShareProjectDialog::kNameEdit, name);
  const bool shareable =
      dialog.PumpUntil([&] { return dialog.IsEnabled(ShareProjectDialog::kShareButton); }, kShareWaitMs);
  user.WritePicture(dialog);
  if (!shareable) {
    std::fprintf(out, "    sharing is not possible: the user cancels\n");
    cancelled = "the share dialog does not let the user share within " + std::to_string(kShareWaitMs / 1000) + " s";
    dialog.Click(ShareProjectDialog::kCancelButton);
    return;
  }
  std::fprintf(out, "    the user names the project \"%s\" and clicks \"Share\"\n", name.ToUtf8().c_str());
  // "Share" asks the dialog to close accepted, which creates the project; asked at once, the close tells whether the
  // server created it. The dialog stays open, with every entry, after an alert that tells why not.
  const size_t alertsBefore = VX::Testing::GetAlerts().size();
  if (static_cast<VX::ModalDialog&>(dialog.GetPanel()).SendCloseRequest(VX::kAccept)) return;
  const std::vector<VX::AlertRecord>& alerts = VX::Testing::GetAlerts();
  std::fprintf(out, "    the share dialog stays open: the user cancels\n");
  cancelled = alerts.size() > alertsBefore ? WhyNotCreated(alerts.back(), name) : "the share dialog stays open";
  dialog.Click(ShareProjectDialog::kCancelButton);
}

}  // namespace

void ShareProjectThroughTheDialog(const OpeningScene& scene, const HostLogin& login, HeadlessUser& user,
                                  std::FILE* out) {
  const QN::UniString name = scene.project + QN::UniString(" Annex");
  std::fprintf(out, "Sharing the host's project as \"%s\" through the share dialog:\n", name.ToUtf8().c_str());
  std::optional<std::string> cancelled;
  const VX::Testing::ScopedScript shareScript(ShareProjectDialog::kDialogId, [&](DialogDriver& dialog) {
    AnswerShareDialog(dialog, scene, name, user, cancelled, out);
  });
  IO::Location location;
  bool join = false;
  OVC::ShareProjectOptions options;
  options.projectName = &scene.project;
  const bool shared = OVC::BrowseShareableProject(&location, &join, options);
  user.ReportAlerts();
  if (!shared) {
    std::fprintf(out, "    nothing was shared\n");
    FailScene("\"" + scene.project.ToUtf8() + "\" was not shared as \"" + name.ToUtf8() + "\"", cancelled, user);
  }
  const OVC::Inner::ProjectConnectionInfo info(location);
  std::fprintf(out, "    shared: %s://%s@%s:%u, project \"%s\"; the host %s it\n",
               location.GetScheme().ToUtf8().c_str(), info.userName.ToUtf8().c_str(), info.serverName.ToUtf8().c_str(),
               info.port, info.projectName.ToUtf8().c_str(), join ? "joins" : "does not join");
  ListProjects(scene.server, scene.port, login, user, out);
  if (scene.otherUser) FindProjectAsTheOtherUser(scene, name, user, out);
}

}  // namespace SampleHost
