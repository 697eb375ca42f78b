/*
 * Runs the dialog through which a user names a server to add. The radio buttons choose the source;
 * a close request that is still accepted sends control to the matching Find method, which leaves
 * its result in host_ and port_, and then to CheckServerKind, which reads the configuration of
 * that server and sets version_. Any step that fails vetoes the close, so the dialog stays open
 * for another try. The Find step must come first, because the kind check has no other source for
 * the address.
 */
#include "ServerAccess/AddMoreServersDialog.hpp"

#include <IO/Name.hpp>
#include <IO/Socket/InternetAddress.hpp>
#include <OVCB/ConnectionValidator.hpp>
#include <OVCB/ServerConnectionInfo.hpp>
#include <Orvane/Protocol/ServerConfigurationInfo.hpp>
#include <QN/Array.hpp>
#include <QN/Exceptions.hpp>
#include <QN/Log.hpp>
#include <QN/Process.hpp>
#include <QN/String.hpp>
#include <SU/ProductVersionInfo.hpp>
#include <VX/Events.hpp>

#include "Base/DialogKit.hpp"
#include "Base/UIUtilities.hpp"
#include "Configurator/LocalServer.hpp"
#include "Configurator/ServerVersionEncoding.hpp"
#include "ManagementCore/ServerQueries.hpp"
#include "ManagementCore/ServerVersion.hpp"
#include "ServerAccess/LoginFunctions.hpp"
#include "ServerAccess/NetworkDiagnosticDialog.hpp"
#include "ServerAccess/OpenServerShortcutDialog.hpp"
#include "ServerAccess/ServerShortcutData.hpp"

namespace Orvane::Server::ManagementTool::GUI {

namespace {

constexpr int16_t kTexts = 32112;
constexpr int16_t kOkText = 3;
constexpr int16_t kBrowseText = 4;
constexpr int16_t kNotRespondingAlert = 32020;
constexpr int16_t kWrongKindAlert = 32023;
constexpr short kStartDiagnostic = 1;
constexpr uint16_t kDefaultPort = 15001;
// The version a server that does not tell its own counts as (configurator numbering).
constexpr uint32_t kUnknownVersion = 1500;
// Module mask bits of the server kinds 1, 2 and 3.
constexpr uint32_t kAllKinds = 7;
constexpr uint32_t kKindsOneAndTwo = 3;
// The local server's states in which it can be started (not configured, not all services running).
constexpr int kNotConfigured = 1;
constexpr int kNotRunning = 2;
constexpr int kRunning = 3;

const char* const kStarter = "Hoistly.exe";
const char* const kConfigurator = "Velmo Server Configurator.exe";
const char* const kControlCenter = "Velmo Server Control Center.exe";

// An empty path results when the program name cannot be appended to the folder.
QN::UniString ProgramPath(const IO::Location& folder, const char* program) {
  IO::Location location = folder;
  if (location.AppendLocalName(IO::Name(program)) != 0) return QN::UniString();
  return IO::LocationToPath(location);
}

// Starts `program` of the local server's folder; waits for it to end when asked. A failure is only logged:
// the close goes on with this computer's server whatever the programs did.
void RunLocalProgram(const IO::Location& folder, const char* program, const QN::Array<QN::UniString>& arguments,
                     bool wait) {
  try {
    QN::Process process = QN::Process::Create(ProgramPath(folder, program), arguments);
    if (wait) process.WaitFor();
  } catch (const QN::QNException& e) {
    QN::dbChannel.Print(e);
  }
}

// Only an installation that is not configured or not fully running has something to start.
bool CanStart(int localServerState) { return localServerState == kNotConfigured || localServerState == kNotRunning; }

// Kinds 1, 2 and 3 map to mask bits 1, 2 and 4, so a mask of 5 allows kinds 1 and 3. A kind
// outside 1 to 3 is refused under every mask.
bool KindAllowed(int32_t kind, uint32_t mask) {
  return (kind == 1 && (mask & 1) != 0) || (kind == 2 && (mask & 2) != 0) || (kind == 3 && (mask & 4) != 0);
}

}  // namespace

AddMoreServersDialog::AddMoreServersDialog(LocalStart localStart, DialogType type, const ServerFilter* filter)
    : VX::ModalDialog(OVC::GetLibResModule(), kDialogId),
      okButton_(*this, kOkButton),
      cancelButton_(*this, kCancelButton),
      heading_(*this, kHeadingText),
      localRadio_(*this, kLocalRadio),
      linkFileRadio_(*this, kLinkFileRadio),
      manualRadio_(*this, kManualRadio),
      addressLabel_(*this, kAddressLabel),
      addressEdit_(*this, kAddressEdit),
      portLabel_(*this, kPortLabel),
      portEdit_(*this, kPortEdit),
      separator_(*this, kSeparator),
      filter_(filter != nullptr ? *filter : ServerFilter()) {
  // The cast picks the panel observer base, since this class derives from several observer types.
  // Each registration made here has its counterpart in the destructor and must be kept in step
  // with it.
  Attach(static_cast<VX::PanelObserver&>(*this));
  okButton_.Attach(*this);
  cancelButton_.Attach(*this);
  localRadio_.Attach(*this);
  linkFileRadio_.Attach(*this);
  manualRadio_.Attach(*this);
  addressEdit_.Attach(*this);
  portEdit_.Attach(*this);
  portEdit_.SetValue(kDefaultPort);
  // The choice needs both the caller's permission and a local installation in a startable state.
  // One that is already running also leaves the radio disabled.
  if (localStart == LocalStart::NotOffered || !CanStart(Core::GetLocalServerState())) localRadio_.Disable();
  manualRadio_.Select();
  // Brings the address and port items in line with the selection just made; later changes arrive
  // through RadioItemChanged.
  SetManualEntryStatus();
  // The enumerator's value doubles as the index of the title string, so renumbering DialogType
  // would change the titles.
  if (type == NoServerFound || type == AddMoreServers) {
    SetTitle(OVC::GetLibResIndString(kTexts, static_cast<int16_t>(type)));
  } else {
    SetTitle(QN::UniString());
  }
  RefreshOKButtonText();
}

// The items are still alive in this body, because members are destroyed after it, so they can be
// detached here.
AddMoreServersDialog::~AddMoreServersDialog() {
  Detach(static_cast<VX::PanelObserver&>(*this));
  okButton_.Detach(*this);
  cancelButton_.Detach(*this);
  localRadio_.Detach(*this);
  linkFileRadio_.Detach(*this);
  manualRadio_.Detach(*this);
  addressEdit_.Detach(*this);
  portEdit_.Detach(*this);
}

// Meaningful only after a run that ended with OK: before that, host_, port_ and version_ may hold
// defaults or the leftovers of a refused attempt. version_ is converted because it is kept in the
// configurator's numbering: 1510 stands for 15.1, which the cache numbers 1501.
void AddMoreServersDialog::RegisterEnteredByHand() const {
  OVCB::ConnectionValidator::GetInstance().SetWorkingConnectionForServer(
      OVCB::ServerConnectionInfo(host_, port_, QN::UniString(), QN::UniString(),
                                 Core::ServerVersionFromConfiguratorVersion(version_),
                                 OVCB::ServerConnectionInfo::EnteredByHand),
      /*quick=*/false);
}

// With the link file source, OK first opens a file chooser, hence the browse text.
void AddMoreServersDialog::RefreshOKButtonText() {
  okButton_.SetText(OVC::GetLibResIndString(kTexts, linkFileRadio_.IsSelected() ? kBrowseText : kOkText));
}

void AddMoreServersDialog::SetManualEntryStatus() {
  const bool manual = manualRadio_.IsSelected();
  // The casts give the list's elements one common type, which the braced list needs for its type
  // to be deduced.
  for (VX::Item* item : {static_cast<VX::Item*>(&addressLabel_), static_cast<VX::Item*>(&addressEdit_),
                         static_cast<VX::Item*>(&portLabel_), static_cast<VX::Item*>(&portEdit_)}) {
    item->SetStatus(manual);
  }
}

void AddMoreServersDialog::RadioItemChanged(const VX::RadioItemChangeEvent&) {
  SetManualEntryStatus();
  RefreshOKButtonText();
}

// Keeps host_ in step with the field while the user types. PanelCloseRequested reads the field
// again, so the close does not depend on these events.
void AddMoreServersDialog::TextEditChanged(const VX::TextEditChangeEvent& event) {
  if (event.GetSource() != &addressEdit_) return;
  host_ = addressEdit_.GetText();
  host_.Trim();
}

void AddMoreServersDialog::PosIntEditChanged(const VX::PosIntEditChangeEvent& event) {
  if (event.GetSource() == &portEdit_) port_ = static_cast<uint16_t>(portEdit_.GetValue());
}

void AddMoreServersDialog::ButtonClicked(const VX::ButtonClickEvent& event) {
  OVC::CloseOnOkOrCancel(*this, event, okButton_, &cancelButton_);
}

void AddMoreServersDialog::PanelResized(const VX::PanelResizeEvent& event) {
  using OVC::Follow;
  OVC::ApplyResizeTable(*this, event,
                        {{okButton_, Follow::MoveX},
                         {cancelButton_, Follow::MoveX},
                         {heading_, Follow::GrowX},
                         {addressEdit_, Follow::GrowX},
                         {portEdit_, Follow::GrowX},
                         {separator_, Follow::GrowX}});
}

// The user name and password are empty and only a connection is asked for. The outcome carries a
// pointer to the local flag, which therefore has to outlive the call; the flag matters only when
// the call fails, to tell a cancelled wait from a silent server. Without a required version in the
// filter, the last argument is true and the version check is skipped.
AddMoreServersDialog::Answer AddMoreServersDialog::CheckConnection(const QN::UniString& host, uint16_t port) const {
  bool cancelledByUser = false;
  LoginOutcome outcome;
  outcome.cancelledByUser = &cancelledByUser;
  if (AuthenticateOnServer(host, port, QN::UniString(), QN::UniString(), Core::UserGroupType::AnyUser,
                           LoginResult::Connection, outcome, filter_.GetRequiredVersion() == 0)) {
    return Answer::Connected;
  }
  return cancelledByUser ? Answer::Cancelled : Answer::NoAnswer;
}

// A close that is already refused is left alone. Otherwise host_ and port_ are reloaded from the
// edits, which discards values that an earlier attempt took from a link file, the diagnostics or a
// redirect. The kind check runs only if a server was found.
void AddMoreServersDialog::PanelCloseRequested(const VX::PanelCloseRequestEvent& event, bool* accepted) {
  if (!event.IsAccepted()) return;
  host_ = addressEdit_.GetText();
  host_.Trim();
  port_ = static_cast<uint16_t>(portEdit_.GetValue());
  bool found = false;
  if (manualRadio_.IsSelected()) {
    found = FindTypedServer();
  } else if (localRadio_.IsSelected()) {
    found = FindLocalServer();
  } else if (linkFileRadio_.IsSelected()) {
    found = FindServerOfLinkFile();
  }
  *accepted = found && CheckServerKind();
}

// A cancelled wait falls through to the last line and gives false without an alert; only a missing
// answer leads to the diagnostics.
bool AddMoreServersDialog::FindTypedServer() {
  const Answer answer = CheckConnection(host_, port_);
  if (answer == Answer::NoAnswer) return OfferDiagnostics(IO::Location());
  return answer == Answer::Connected;
}

// The diagnostics run only if the alert returns the start button's number, 1; any other button
// gives false at once.
bool AddMoreServersDialog::OfferDiagnostics(const IO::Location& linkFile) {
  return OVC::LibResAlert(kNotRespondingAlert) == kStartDiagnostic && Diagnose(linkFile);
}

// An empty location means that host_ and port_ are the starting point. On success the address and
// port found replace both members, so the later kind check looks at that server; on failure they
// stay unchanged.
bool AddMoreServersDialog::Diagnose(const IO::Location& linkFile) {
  NetworkDiagnosticDialog diagnostics(/*fixedServer=*/false);
  if (linkFile.IsEmpty()) {
    diagnostics.SetServerAddress(QN::String(host_));
    diagnostics.SetServerPort(port_);
  } else {
    diagnostics.SetShortcutFile(linkFile);
  }
  if (!diagnostics.Invoke()) return false;
  host_ = diagnostics.GetAvailableServerAddress().ToUniString();
  port_ = diagnostics.GetAvailableServerPort();
  return true;
}

// The port comes from the installation's data and no connection is tried here. The lookup uses the
// filter's version if it has one, otherwise version_, which is 1500 until an earlier close attempt
// has read another. A filter version of 1501 is looked up as 1510.
bool AddMoreServersDialog::FindLocalServer() {
  StartLocalOrvaneServer();
  host_ = IO::Socket::InternetAddress::GetLocalHost().GetHostName();
  const uint32_t required = RequiredConfiguratorVersion();
  port_ = static_cast<uint16_t>(Core::GetLocalServerModelPort(required != 0 ? required : version_));
  // An installation that names no model port has no server to add: port 0 would be registered otherwise.
  return port_ != 0 || OfferDiagnostics(IO::Location());
}

bool AddMoreServersDialog::FindServerOfLinkFile() {
  OpenServerShortcutDialog chooser;
  if (!chooser.Invoke()) return false;
  const IO::Location file = chooser.GetSelectedFile(0);
  OVC::ServerShortcutData link;
  // The product's own version is set on the link data before the file is read, as major * 100 +
  // minor: 15 and 2 give 1502.
  link.SetOwnVersion(SU::ProductVersionInfo::GetVersionNum1() * 100 + SU::ProductVersionInfo::GetVersionNum2());
  // A file that cannot be read ends the attempt without an alert from this method.
  if (link.ReadXML(file) != 0) return false;
  const uint16_t modelPort = link.GetServerModelPort();
  QN::Array<QN::UniString> addresses;
  // The external address, if there is one, is tried before the network addresses, and the first
  // one that answers wins. All of them share the file's model port.
  if (link.HasExternalAddress()) addresses.Push(link.GetExternalAddress());
  for (const OVC::NetworkInfo& network : link.GetNetworkInfos()) addresses.Push(network.GetAddress().GetHostAddress());
  for (const QN::UniString& address : addresses) {
    const Answer answer = CheckConnection(address, modelPort);
    // The user who gives up one wait gives up the file: a file may list many addresses that never answer.
    if (answer == Answer::Cancelled) return false;
    if (answer == Answer::Connected) {
      host_ = address;
      port_ = modelPort;
      return true;
    }
  }
  // Reached when no address answered, and also when the file lists none. The diagnostics then get
  // the file instead of a single address.
  return OfferDiagnostics(file);
}

// Zero means that no version is required. It is passed on unconverted, so callers can test for it.
uint32_t AddMoreServersDialog::RequiredConfiguratorVersion() const {
  const uint32_t required = filter_.GetRequiredVersion();
  return required != 0 ? Core::ConfiguratorVersionFromServerVersion(required) : 0;
}

bool AddMoreServersDialog::CheckServerKind() {
  // A mask without any kind bit (0, or only the bit that hides this computer's server) asks for every kind.
  const uint32_t mask = (filter_.GetModuleTypeMask() & kAllKinds) != 0 ? filter_.GetModuleTypeMask() : kAllKinds;
  const uint32_t required = RequiredConfiguratorVersion();
  // Reset on every attempt, so that a version read from a previously refused server does not
  // survive.
  version_ = kUnknownVersion;
  Orvane::Protocol::ServerConfigurationInfo configuration;
  bool read = false;
  try {
    read = Core::GetServerConfiguration(host_, static_cast<short>(port_), configuration);
    if (read) {
      const Orvane::Protocol::ProductVersion& product = configuration.GetProductVersion();
      // Converts to the configurator's numbering so that it can be compared with the required
      // version: 15 and 1 give 1510.
      version_ = Core::GetServerVersionInConfiguratorFormat(product.major, product.minor);
    }
  } catch (...) {  // NOLINT: whatever the reading met, the server counts as one that did not tell
    // An exception may come after the read succeeded, during the version conversion, so both
    // values are put back.
    read = false;
    version_ = kUnknownVersion;
  }
  // Such a server counts as 1500. A required 1510 refuses it, while 0 or 1500 goes on to the mask:
  // 4 asks for kind 3 alone and is refused, 5 includes kind 1 and passes.
  if (!read) {
    if (required != 0 && required != kUnknownVersion) {
      ShowIncompatibleServer(host_, port_);
      return false;
    }
    if ((mask & kKindsOneAndTwo) == 0) {
      OVC::LibResAlert(kWrongKindAlert);
      return false;
    }
    return true;
  }
  // Without a requirement version_ is compared with itself, so the test cannot refuse.
  if ((required != 0 ? required : version_) != version_) {
    ShowIncompatibleServer(host_, port_);
    return false;
  }
  const int32_t kind = configuration.GetServerKind();
  if (KindAllowed(kind, mask)) return true;
  // Applies when the mask leaves out kind 3, for example mask 3, and no version is required. Only
  // the port changes; host_ stays.
  if (kind == 3 && filter_.GetRequiredVersion() == 0) {
    // The server only points at the one to use.
    port_ = configuration.GetRedirectPort();
    return true;
  }
  OVC::LibResAlert(kWrongKindAlert);
  return false;
}

// Returns nothing, because FindLocalServer judges the result by the port it can look up
// afterwards. The first program does the configuring and starting, the second is launched only if
// the state afterwards shows a configured installation.
void AddMoreServersDialog::StartLocalOrvaneServer() {
  IO::Location folder;
  const int state = Core::GetLocalServerState(&folder);
  // The state may have changed since the dialog opened, and only the installation's own folder holds the
  // programs to start.
  if (!CanStart(state) || folder.IsEmpty()) return;
  QN::Array<QN::UniString> arguments;
  // The starter receives the configurator's full path as its first argument, followed by that
  // program's switches.
  arguments.Push(ProgramPath(folder, kConfigurator));
  // A configured installation only needs its services started; one that is not configured must be
  // configured first.
  if (state == kNotRunning) {
    arguments.Push(QN::UniString("-startall"));
  } else {
    arguments.Push(QN::UniString("-configure"));
    arguments.Push(QN::UniString("-start"));
  }
  // The wait is needed because the state read next has to reflect what the configurator did.
  RunLocalProgram(folder, kStarter, arguments, /*wait=*/true);
  const int after = Core::GetLocalServerState();
  if (after != kNotRunning && after != kRunning) return;
  QN::Array<QN::UniString> silent;
  silent.Push(QN::UniString("-silentstart"));
  // Not waited for, so the dialog can go on while this program runs.
  RunLocalProgram(folder, kControlCenter, silent, /*wait=*/false);
}

}  // namespace Orvane::Server::ManagementTool::GUI
