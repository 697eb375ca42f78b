#pragma once

#include <cstdint>

#include <IO/Location.hpp>
#include <QN/String.hpp>
#include <QN/UniString.hpp>
#include <VX/Button.hpp>
#include <VX/ItemObservers.hpp>
#include <VX/LeftText.hpp>
#include <VX/ListBox.hpp>
#include <VX/ModalDialog.hpp>
#include <VX/PanelObserver.hpp>
#include <VX/PopUp.hpp>
#include <VX/PosIntEdit.hpp>
#include <VX/RadioButton.hpp>
#include <VX/Separator.hpp>
#include <VX/TextEdit.hpp>

#include "ServerAccess/NetworkTestList.hpp"
#include "ServerAccess/NetworkTestListObserver.hpp"

namespace Orvane::Server::ManagementTool::GUI {

// "Troubleshoot Server Connection" (32500): finds out why a server cannot be reached. The user names the
// server by a server link file (chosen with Browse or dropped onto the dialog) or by an address and a port;
// the dialog tests every address that follows from it and shows the run in its result list. OK is possible
// once an address passed; then GetAvailableServerAddress is the first address that passed.
//
// The caller presets the source, runs the dialog (Invoke) and, after OK, reads the two results while the
// object exists. A test starts when the dialog opens with a source, when the test button is pressed and when
// a link file is dropped; Browse only sets the link file. A link file is read afresh at every start; one
// that cannot be read or names no address starts nothing.
//
// In the fixed-server mode the server is the preset address and port and cannot be changed: the source
// items are hidden, "Velmo Server:" and the server's name stand at the top, the result list takes the room,
// drops are refused, and the addresses tested are the cached internal and external hosts of the server.
//
// The earlier build's fixed-server mode shows the server's cached hosts instead of its name: the internal
// host alone in kInternalAddressEdit when the cache knows no external and no direct host, otherwise all of
// them in the address-source pop-up, whose choice (while kTypedRadio is selected) is the one address the next
// test tries.
//
// Thread rules: user-interface thread only.
class NetworkDiagnosticDialog : public VX::ModalDialog,
                                public VX::PanelObserver,
                                public VX::ButtonItemObserver,
                                public VX::TextEditObserver,
                                public VX::PosIntEditObserver,
                                public VX::RadioItemObserver,
#if OVC_EARLIER_BUILD
                                public VX::PopUpObserver,
#endif
                                public NetworkTestListObserver {
 public:
  static constexpr VX::ResourceId kDialogId = 32500;
  // The fixed-server mode shows kServerNameEdit and kFixedPortEdit in place of kAddressEdit and kPortEdit. The
  // items after kServerNameEdit are numbered on from it, one higher in the earlier build's layout.
  enum Item : short {
    kOkButton = 1,
    kCancelButton = 2,
    kHeadingText = 3,
    kLinkFileRadio = 4,
    kLinkFilePath = 5,
    kBrowseButton = 6,
    kTypedRadio = 7,
    kAddressLabel = 8,
    kAddressEdit = 9,
    kServerNameEdit = 10,
#if OVC_EARLIER_BUILD
    kInternalAddressEdit = kServerNameEdit,
    kAddressSourcePopUp = 11,
#endif
    kPortLabel,
    kPortEdit,
    kFixedPortEdit,
    kUpperSeparator,
    kResultsLabel,
    kTestButton,
    kResultList,
    kLowerSeparator,
  };

  explicit NetworkDiagnosticDialog(bool fixedServer = false);
  ~NetworkDiagnosticDialog() override;

  void SetServerAddress(const QN::String& address) { serverAddress_ = address; }
  void SetServerPort(unsigned short port) { serverPort_ = port; }
  void SetShortcutFile(const IO::Location& file) { shortcutFile_ = file; }

  // The first address that passed; empty when none did.
  QN::String GetAvailableServerAddress() const;
  // The link file's model port or the typed port of the last start.
  unsigned short GetAvailableServerPort() const { return testList_.GetModelPort(); }

 private:
  void PanelOpened(const VX::PanelOpenEvent& event) override;
  void PanelCloseRequested(const VX::PanelCloseRequestEvent& event, bool* accepted) override;
  void PanelDragEntered(const VX::PanelDragEvent& event, VX::DragResult* result) override;
  void PanelDragMoved(const VX::PanelDragEvent& event, VX::DragResult* result) override;
  void PanelDropped(const VX::PanelDragEvent& event, VX::DragResult* result) override;
  void PanelIdle(const VX::PanelIdleEvent& event) override;
  void PanelResized(const VX::PanelResizeEvent& event) override;
  void ButtonClicked(const VX::ButtonClickEvent& event) override;
  void TextEditChanged(const VX::TextEditChangeEvent& event) override;
  void PosIntEditChanged(const VX::PosIntEditChangeEvent& event) override;
  void RadioItemChanged(const VX::RadioItemChangeEvent& event) override;
  void TestHasFinished(const NetworkTestList& list) override;
#if OVC_EARLIER_BUILD
  // The address-source pop-up's choice becomes the address to test, while kTypedRadio is selected.
  void PopUpChanged(const VX::PopUpChangeEvent& event) override;
  // Asks the connection cache for the server's hosts and offers them (fixed-server mode).
  void FillAddressSources();
#endif

  void LayOutFixedServer();
  void StartTest();
  // Cancels the run under way: its testing rows become "Cancelled" and the test button offers a new run.
  void CancelRun();
  // Fills the engine's addresses and port from the link file; false when it names nothing to test.
  bool PrepareShortcutFileTest();
  void PrepareTypedTest();
  void SetItemsStatus();
  bool HasPassedAddress() const;
  void Browse();
  void ShowShortcutFile();
  // The first dragged file with the link file extension; empty when none.
  IO::Location FindShortcutFile(const VX::PanelDragEvent& event) const;

  VX::Button okButton_;
  VX::Button cancelButton_;
  VX::LeftText heading_;
  VX::RadioButton shortcutRadio_;
  VX::TextEdit shortcutPath_;
  VX::Button browseButton_;
  VX::RadioButton typedRadio_;
  VX::LeftText addressLabel_;
  VX::TextEdit addressEdit_;
  VX::TextEdit serverNameEdit_;
  VX::LeftText portLabel_;
  VX::PosIntEdit portEdit_;
  VX::PosIntEdit fixedPortEdit_;
  VX::Separator upperSeparator_;
  VX::LeftText resultsLabel_;
  VX::Button testButton_;
  VX::SingleSelListBox resultList_;
  VX::Separator lowerSeparator_;
  NetworkTestList testList_;
  uint64_t lastAnimationTick_ = 0;
  QN::UniString cancelText_;
  QN::UniString testText_;
  bool fixedServer_;
  QN::String serverAddress_;
  unsigned short serverPort_ = 0;
  IO::Location shortcutFile_;
  bool dropRefused_ = false;
#if OVC_EARLIER_BUILD
  VX::PopUp addressSources_{*this, kAddressSourcePopUp};
#endif
};

}  // namespace Orvane::Server::ManagementTool::GUI
