/*
 * Runs connection tests for a server named by a link file or by an address, and lets the dialog
 * end with OK only after an address passed. Input handlers store the source in shortcutFile_,
 * serverAddress_ and serverPort_; StartTest picks one by the selected radio button and hands its
 * addresses and port to testList_. That list runs the test and reports its end through
 * TestHasFinished, while PanelIdle drives its animation. SetItemsStatus derives the OK and test
 * buttons from this state and has to be called after a change to it. The setters must be called
 * before the dialog opens, since PanelOpened reads the presets.
 */
#include "ServerAccess/NetworkDiagnosticDialog.hpp"

#include <IO/Name.hpp>
#include <IO/Socket/InternetAddress.hpp>
#include <OVCB/ConnectionValidator.hpp>
#include <QN/Array.hpp>
#include <QN/Clock.hpp>
#include <SU/ProductVersionInfo.hpp>
#include <VX/Events.hpp>
#include <VX/Geometry.hpp>

#include "Base/DialogKit.hpp"
#include "Base/UIUtilities.hpp"
#include "ServerAccess/OpenServerShortcutDialog.hpp"
#include "ServerAccess/ServerShortcutData.hpp"

namespace Orvane::Server::ManagementTool::GUI {

namespace {

constexpr int16_t kTextsList = 32108;
constexpr int16_t kCancelTestText = 13;
constexpr int16_t kFixedServerLabelText = 14;
// The dialog library's drag effect that takes the dragged files, and the one that refuses them.
constexpr short kTakeEffect = 7;
constexpr short kRefuseEffect = 0;
// The animation steps at most this often.
constexpr uint64_t kAnimationStepsPerSecond = 10;
// The loopback address as one number, high byte first: 0x7F is 127 and the last byte is 1. On a
// client it means the client itself, so testing it would say nothing about the server.
constexpr uint32_t kLoopbackAddress = 0x7F000001;
#if OVC_EARLIER_BUILD
// For a given server the earlier build tests the one address chosen in the address-source pop-up.
constexpr bool kFixedServerTestsCachedHosts = false;
#else
// An ordinary constant rather than a preprocessor branch in PrepareTypedTest, so both of its
// branches are compiled in either build.
constexpr bool kFixedServerTestsCachedHosts = true;
#endif

QN::UniString PathText(const IO::Location& location) {
  QN::UniString text;
  location.ToPath(text);
  return text;
}

}  // namespace

NetworkDiagnosticDialog::NetworkDiagnosticDialog(bool fixedServer)
    : VX::ModalDialog(OVC::GetLibResModule(), kDialogId),
      okButton_(*this, kOkButton),
      cancelButton_(*this, kCancelButton),
      heading_(*this, kHeadingText),
      shortcutRadio_(*this, kLinkFileRadio),
      shortcutPath_(*this, kLinkFilePath),
      browseButton_(*this, kBrowseButton),
      typedRadio_(*this, kTypedRadio),
      addressLabel_(*this, kAddressLabel),
      addressEdit_(*this, kAddressEdit),
      serverNameEdit_(*this, kServerNameEdit),
      portLabel_(*this, kPortLabel),
      portEdit_(*this, kPortEdit),
      fixedPortEdit_(*this, kFixedPortEdit),
      upperSeparator_(*this, kUpperSeparator),
      resultsLabel_(*this, kResultsLabel),
      testButton_(*this, kTestButton),
      resultList_(*this, kResultList),
      lowerSeparator_(*this, kLowerSeparator),
      testList_(resultList_),
      fixedServer_(fixedServer) {
  // The dialog has several observer bases; the cast names the one that receives its own panel
  // events.
  Attach(static_cast<VX::PanelObserver&>(*this));
  okButton_.Attach(*this);
  cancelButton_.Attach(*this);
  browseButton_.Attach(*this);
  testButton_.Attach(*this);
  addressEdit_.Attach(*this);
  portEdit_.Attach(*this);
  shortcutRadio_.Attach(*this);
  typedRadio_.Attach(*this);
  testList_.Attach(*this);
#if OVC_EARLIER_BUILD
  addressSources_.Attach(*this);
#endif
  // The three drag handlers below depend on this.
  EnableDragAndDropEvent();
}

// Undoes each Attach of the constructor, so an observer added there needs its Detach here as well.
NetworkDiagnosticDialog::~NetworkDiagnosticDialog() {
  Detach(static_cast<VX::PanelObserver&>(*this));
  okButton_.Detach(*this);
  cancelButton_.Detach(*this);
  browseButton_.Detach(*this);
  testButton_.Detach(*this);
  addressEdit_.Detach(*this);
  portEdit_.Detach(*this);
  shortcutRadio_.Detach(*this);
  typedRadio_.Detach(*this);
  testList_.Detach(*this);
#if OVC_EARLIER_BUILD
  addressSources_.Detach(*this);
#endif
}

// An empty string stands for "nothing passed", and HasPassedAddress relies on that.
QN::String NetworkDiagnosticDialog::GetAvailableServerAddress() const {
  QN::Array<QN::String> passed;
  return testList_.GetSuccessfullTestList(passed) ? passed.GetFirst() : QN::String();
}

bool NetworkDiagnosticDialog::HasPassedAddress() const { return !GetAvailableServerAddress().IsEmpty(); }

void NetworkDiagnosticDialog::PanelOpened(const VX::PanelOpenEvent&) {
  cancelText_ = OVC::GetLibResIndString(kTextsList, kCancelTestText);
  // The button's own text must be saved before StartTest below puts the cancel text in its place;
  // CancelRun and TestHasFinished restore it from here.
  testText_ = testButton_.GetText();
  testList_.InitListBox();
  // A preset link file wins over a preset address. The radio button has to be selected before
  // StartTest, which reads it to find the source.
  if (shortcutFile_.IsEmpty()) {
    typedRadio_.Select();
  } else {
    shortcutRadio_.Select();
    ShowShortcutFile();
  }
  if (fixedServer_) {
    LayOutFixedServer();
  } else {
    serverNameEdit_.Hide();
    fixedPortEdit_.Hide();
#if OVC_EARLIER_BUILD
    addressSources_.Hide();
#endif
    addressEdit_.SetText(serverAddress_);
    portEdit_.SetValue(serverPort_);
  }
  EnableIdleEvent();
  // The status comes after the start, so that the test button is enabled for cancelling if a run
  // has begun.
  StartTest();
  SetItemsStatus();
}

void NetworkDiagnosticDialog::LayOutFixedServer() {
#if OVC_EARLIER_BUILD
  FillAddressSources();
#else
  serverNameEdit_.SetText(OVCB::ConnectionValidator::GetInstance().GetServerNameForHost(serverAddress_.ToUniString()));
#endif
  fixedPortEdit_.SetValue(serverPort_);
  for (VX::Item* item : {static_cast<VX::Item*>(&heading_), static_cast<VX::Item*>(&shortcutRadio_),
                         static_cast<VX::Item*>(&shortcutPath_), static_cast<VX::Item*>(&browseButton_),
                         static_cast<VX::Item*>(&typedRadio_), static_cast<VX::Item*>(&addressEdit_),
                         static_cast<VX::Item*>(&portEdit_)})
    item->Hide();
  addressLabel_.SetText(OVC::GetLibResIndString(kTextsList, kFixedServerLabelText));
  const VX::Point top = heading_.GetPosition();
  // The distance is taken before the label moves, as it would be 0 afterwards. With the heading at
  // y 10 and the label at y 90, dy is -80, and the items below the label move up by 80 too.
  const int dy = top.y - addressLabel_.GetPosition().y;
  addressLabel_.SetPosition(top.x, top.y);
  for (VX::Item* item : {static_cast<VX::Item*>(&serverNameEdit_), static_cast<VX::Item*>(&portLabel_),
                         static_cast<VX::Item*>(&fixedPortEdit_), static_cast<VX::Item*>(&upperSeparator_),
                         static_cast<VX::Item*>(&resultsLabel_), static_cast<VX::Item*>(&testButton_)})
    item->Move(0, dy);
#if OVC_EARLIER_BUILD
  addressSources_.Move(0, dy);
#endif
  // The list moves by dy and grows by the same amount, so its lower edge stays in place: with dy
  // -80 it starts 80 higher and is 80 taller.
  resultList_.MoveAndResize(0, dy, 0, -dy);
}

void NetworkDiagnosticDialog::StartTest() {
  const bool shortcutSource = shortcutRadio_.IsSelected();
  // Only the selected source counts: a link file does not help while the typed address is empty
  // and its radio button is selected. Without a source the previous results stay.
  if (shortcutSource ? shortcutFile_.IsEmpty() : serverAddress_.IsEmpty()) return;
  bool start = true;
  if (shortcutSource)
    start = PrepareShortcutFileTest();
  else
    PrepareTypedTest();
  // The old list goes even when the link file gave nothing to test, so results of an earlier
  // source are not taken for those of the new one.
  testList_.DeleteTestList();
  if (!start) return;
  testList_.StartTest();
  testButton_.SetText(cancelText_);
}

bool NetworkDiagnosticDialog::PrepareShortcutFileTest() {
  OVC::ServerShortcutData data;
  // Both version parts are packed into one number: parts 3 and 7 give 307.
  data.SetOwnVersion(SU::ProductVersionInfo::GetVersionNum1() * 100 + SU::ProductVersionInfo::GetVersionNum2());
  // A result other than 0 means that the file could not be read; testList_ has not been touched by
  // then.
  if (data.ReadXML(shortcutFile_) != 0) return false;
  if (!data.HasExternalAddress() && data.GetNetworkInfos().IsEmpty()) return false;
  OVC::ConnectionTest::Addresses external;
  OVC::ConnectionTest::Addresses internal;
  // The external address and the network addresses go into separate lists, because testList_ takes
  // the two kinds apart.
  if (data.HasExternalAddress()) external.Push(QN::String(data.GetExternalAddress()));
  for (const OVC::NetworkInfo& info : data.GetNetworkInfos())
    if (info.GetAddress().GetAddress() != kLoopbackAddress)
      internal.Push(QN::String(info.GetAddress().GetHostAddress()));
  testList_.SetAddresses(external, internal);
  // GetAvailableServerPort later reads the port back from testList_, so it belongs to the last
  // prepared source and not to what the port edit shows now.
  testList_.SetModelPort(data.GetServerModelPort());
  return true;
}

void NetworkDiagnosticDialog::PrepareTypedTest() {
  // The preset address serves only as the key to the connection cache here; the hosts found there
  // are what is tested. A host the cache does not know comes back empty and is left out.
  if (fixedServer_ && kFixedServerTestsCachedHosts) {
    const OVCB::ConnectionValidator& validator = OVCB::ConnectionValidator::GetInstance();
    const QN::UniString host = serverAddress_.ToUniString();
    OVC::ConnectionTest::Addresses external;
    OVC::ConnectionTest::Addresses internal;
    const QN::UniString externalHost = validator.GetExternalHostForHost(host);
    const QN::UniString internalHost = validator.GetInternalHostForHost(host);
    if (!externalHost.IsEmpty()) external.Push(QN::String(externalHost));
    if (!internalHost.IsEmpty()) internal.Push(QN::String(internalHost));
    testList_.SetAddresses(external, internal);
  } else {
    testList_.SetOneAddress(serverAddress_);
  }
  testList_.SetModelPort(serverPort_);
}

void NetworkDiagnosticDialog::SetItemsStatus() {
  // OK depends on the results alone, not on the source now selected.
  okButton_.SetStatus(HasPassedAddress());
  const bool sourceGiven =
      shortcutRadio_.IsSelected() ? !shortcutFile_.IsEmpty() : typedRadio_.IsSelected() && !serverAddress_.IsEmpty();
  // During a run the button means cancel, so it stays enabled even if the user has just emptied
  // the address.
  testButton_.SetStatus(testList_.IsTestOnProgress() || sourceGiven);
}

void NetworkDiagnosticDialog::PanelCloseRequested(const VX::PanelCloseRequestEvent& event, bool* accepted) {
  // Backs up the disabled OK button: a close that accepts the dialog is refused while no address
  // has passed, and a close by Cancel goes through.
  if (event.IsAccepted() && !HasPassedAddress()) *accepted = false;
}

IO::Location NetworkDiagnosticDialog::FindShortcutFile(const VX::PanelDragEvent& event) const {
  if (!event.HasFormat(VX::kDragFileFormat)) return {};
  QN::String extension;
  QN::String description;
  unsigned int firstCode = 0;
  unsigned int secondCode = 0;
  // The extension comes from the dialog that Browse opens, so dropping and browsing agree on the
  // file type. The description and the two codes are required by the call but not used here.
  OpenServerShortcutDialog::GetShortcutFileType(description, extension, firstCode, secondCode);
  // The first path that matches wins; with a text file and two link files dragged together, the
  // first link file is taken.
  for (const QN::UniString& path : event.GetPaths()) {
    const IO::Location location(path);
    IO::Name name;
    if (location.GetLastLocalName(name) == 0 && name.GetExtension() == extension.ToUniString()) return location;
  }
  return {};
}

void NetworkDiagnosticDialog::PanelDragEntered(const VX::PanelDragEvent& event, VX::DragResult* result) {
  result->handled = true;
  // Refusal is the starting state, so the early return below needs no clean-up. The flag keeps the
  // answer for PanelDragMoved, which then need not search the paths on each move.
  dropRefused_ = true;
  result->effect = kRefuseEffect;
  if (fixedServer_ || FindShortcutFile(event).IsEmpty()) return;
  dropRefused_ = false;
  result->effect = kTakeEffect;
}

void NetworkDiagnosticDialog::PanelDragMoved(const VX::PanelDragEvent&, VX::DragResult* result) {
  result->handled = true;
  result->effect = fixedServer_ || dropRefused_ ? kRefuseEffect : kTakeEffect;
}

void NetworkDiagnosticDialog::PanelDropped(const VX::PanelDragEvent& event, VX::DragResult* result) {
  result->handled = true;
  result->effect = kRefuseEffect;
  if (fixedServer_) return;
  // The paths are searched again because the file itself is needed, and dropRefused_ only tells
  // that there was one.
  const IO::Location file = FindShortcutFile(event);
  if (file.IsEmpty()) return;
  shortcutFile_ = file;
  ShowShortcutFile();
  // StartTest reads the source from the radio button, so the link file's must be selected first.
  shortcutRadio_.Select();
  // The dropped file may start nothing (unreadable, no address): the button must not go on offering to
  // cancel a run that is over.
  if (testList_.IsTestOnProgress()) CancelRun();
  StartTest();
  // The source changed to the dropped file: the buttons follow it as after a change of the radio buttons.
  SetItemsStatus();
  result->effect = kTakeEffect;
}

void NetworkDiagnosticDialog::PanelIdle(const VX::PanelIdleEvent&) {
  if (!testList_.IsTestOnProgress()) return;
  const uint64_t now = QN::clockManager.GetCurrentTicks();
  // Multiplying both sides avoids a division that would round. With 1000 ticks a second and the
  // last step at 5000, tick 5100 gives 51000 <= 51000 and waits, while 5101 gives 51010 and steps.
  if (now * kAnimationStepsPerSecond <=
      lastAnimationTick_ * kAnimationStepsPerSecond + QN::clockManager.GetTicksPerSecond())
    return;
  lastAnimationTick_ = now;
  testList_.SetNextTestingIcons();
}

// Items that share a row must follow the width together: when the dialog gets 40 wider, the
// address edit grows by 40 and the port items move by 40, so they neither overlap nor drift apart.
// The list's columns get the same horizontal change after the list itself has grown.
void NetworkDiagnosticDialog::PanelResized(const VX::PanelResizeEvent& event) {
  using OVC::Follow;
  // One rule a line, the earlier build's pop-up beside the edit whose place it shares.
  // clang-format off
  OVC::ApplyResizeTable(*this, event,
                        {{okButton_, Follow::MoveX | Follow::MoveY},
                         {cancelButton_, Follow::MoveX | Follow::MoveY},
                         {shortcutPath_, Follow::GrowX},
                         {addressEdit_, Follow::GrowX},
                         {serverNameEdit_, Follow::GrowX},
#if OVC_EARLIER_BUILD
                         {addressSources_, Follow::GrowX},
#endif
                         {upperSeparator_, Follow::GrowX},
                         {browseButton_, Follow::MoveX},
                         {portLabel_, Follow::MoveX},
                         {portEdit_, Follow::MoveX},
                         {fixedPortEdit_, Follow::MoveX},
                         {testButton_, Follow::MoveX},
                         {resultList_, Follow::GrowX | Follow::GrowY},
                         {lowerSeparator_, Follow::MoveY | Follow::GrowX}});
  // clang-format on
  testList_.ResizeTabFields(static_cast<short>(event.GetHorizontalChange()));
}

void NetworkDiagnosticDialog::ButtonClicked(const VX::ButtonClickEvent& event) {
  if (OVC::CloseOnOkOrCancel(*this, event, okButton_, &cancelButton_)) return;
  if (event.GetSource() == &browseButton_) {
    Browse();
  } else if (event.GetSource() == &testButton_) {
    // One button serves both purposes, and the state of the run, not the button's text, decides
    // which applies.
    if (testList_.IsTestOnProgress()) {
      CancelRun();
      SetItemsStatus();
    } else {
      StartTest();
    }
  }
}

// Leaves the button states alone; both callers run SetItemsStatus afterwards.
void NetworkDiagnosticDialog::CancelRun() {
  testButton_.SetText(testText_);
  testList_.StopTest();
}

void NetworkDiagnosticDialog::Browse() {
  OpenServerShortcutDialog dialog;
  // Cancelling the file dialog keeps the link file chosen before.
  if (!dialog.Invoke()) return;
  shortcutFile_ = dialog.GetSelectedFile(0);
  ShowShortcutFile();
  // The radio buttons are not changed: while the typed source is selected, the new file is only
  // remembered.
  SetItemsStatus();
}

void NetworkDiagnosticDialog::ShowShortcutFile() { shortcutPath_.SetText(PathText(shortcutFile_)); }

void NetworkDiagnosticDialog::TextEditChanged(const VX::TextEditChangeEvent& event) {
  if (event.GetSource() != &addressEdit_ || !typedRadio_.IsSelected()) return;
  // StartTest and SetItemsStatus read serverAddress_ and not the edit, so a typed address must be
  // copied for a test to use it.
  serverAddress_ = QN::String(addressEdit_.GetText());
  SetItemsStatus();
}

void NetworkDiagnosticDialog::PosIntEditChanged(const VX::PosIntEditChangeEvent& event) {
  if (event.GetSource() != &portEdit_) return;
  // A run under way keeps its port; the new one reaches testList_ at the next start from the typed
  // source.
  serverPort_ = static_cast<unsigned short>(portEdit_.GetValue());
  SetItemsStatus();
}

void NetworkDiagnosticDialog::RadioItemChanged(const VX::RadioItemChangeEvent&) { SetItemsStatus(); }

// Called by testList_ at the end of a run: the button offers a test again, and OK becomes
// available if an address passed.
void NetworkDiagnosticDialog::TestHasFinished(const NetworkTestList&) {
  testButton_.SetText(testText_);
  SetItemsStatus();
}

#if OVC_EARLIER_BUILD
void NetworkDiagnosticDialog::FillAddressSources() {
  const OVCB::ConnectionValidator& validator = OVCB::ConnectionValidator::GetInstance();
  const QN::UniString host = serverAddress_.ToUniString();
  const QN::UniString internalHost = validator.GetInternalHostForHost(host);
  const QN::UniString externalHost = validator.GetExternalHostForHost(host);
  const QN::UniString directHost = validator.GetDirectHostForHost(host);
  // With the internal host alone there is nothing to choose, so the plain edit shows it and the
  // pop-up disappears.
  if (externalHost.IsEmpty() && directHost.IsEmpty()) {
    addressSources_.Hide();
    serverNameEdit_.SetText(internalHost);
    return;
  }
  serverNameEdit_.Hide();
  addressSources_.DeleteAllItems();
  // The internal host is added first and is therefore the one selected below. If only the direct
  // host is known besides it, the pop-up holds two entries, internal and direct.
  addressSources_.AppendItem(internalHost);
  for (const QN::UniString* other : {&externalHost, &directHost})
    if (!other->IsEmpty()) addressSources_.AppendItem(*other);
  addressSources_.SelectItem(1);
}

void NetworkDiagnosticDialog::PopUpChanged(const VX::PopUpChangeEvent& event) {
  if (event.GetSource() != &addressSources_ || !typedRadio_.IsSelected()) return;
  // The entries are the hosts themselves: the internal one, then those of the others that are known.
  serverAddress_ = QN::String(addressSources_.GetItemText(addressSources_.GetSelectedItem()));
  SetItemsStatus();
}
#endif

}  // namespace Orvane::Server::ManagementTool::GUI
