#pragma once

#include <cstdint>

#include <IO/Location.hpp>
#include <QN/UniString.hpp>
#include <VX/Button.hpp>
#include <VX/ButtonItemObserver.hpp>
#include <VX/LeftText.hpp>
#include <VX/ModalDialog.hpp>
#include <VX/PanelObserver.hpp>
#include <VX/PosIntEdit.hpp>
#include <VX/PosIntEditObserver.hpp>
#include <VX/RadioButton.hpp>
#include <VX/RadioItemObserver.hpp>
#include <VX/Separator.hpp>
#include <VX/TextEdit.hpp>
#include <VX/TextEditObserver.hpp>

#include "ServerAccess/ServerFilter.hpp"

namespace Orvane::Server::ManagementTool::GUI {

// The add-server dialog (32436): the user adds a server by starting the one installed on this computer, by
// a server link file or by an address and a port. OK closes only once a server answers (through the network
// diagnostics if need be) and its version and kind suit the filter: a version other than the filter's
// (alert 32021) or a kind the filter's mask leaves out (alert 32023) keeps the dialog open. A server whose
// configuration cannot be read counts as version 15.0 of kinds 1 and 2. Starting the local server finds it
// only when its installation names a model port; otherwise the dialog tells that the server does not respond
// (alert 32020) and stays open.
//
// Versions: the filter holds the server number (major * 100 + minor); GetVersion returns the configurator's
// number (major * 100 + minor * 10, 1500 when the server did not tell), the numbering the local server's
// registration uses.
//
// The user's Cancel of a connection check's waiting dialog ends the search for the server: no further
// address of a link file is tried and nothing is told; the dialog stays open.
//
// Starting the local server runs the installation's programs by path with argument lists (QN::Process), never
// through a shell, and blocks until its configurator ends.
//
// Thread rules: user-interface thread only.
class AddMoreServersDialog : public VX::ModalDialog,
                             public VX::PanelObserver,
                             public VX::RadioItemObserver,
                             public VX::ButtonItemObserver,
                             public VX::TextEditObserver,
                             public VX::PosIntEditObserver {
 public:
  static constexpr VX::ResourceId kDialogId = 32436;
  enum Item : short {
    kOkButton = 1,
    kCancelButton = 2,
    kHeadingText = 3,
    kLocalRadio = 4,
    kLinkFileRadio = 5,
    kManualRadio = 6,
    kAddressLabel = 7,
    kAddressEdit = 8,
    kPortLabel = 9,
    kPortEdit = 10,
    kSeparator = 11,
  };
  // The title: string 1 "No Server Found", 2 "Add More Servers" of list 32112; any other value leaves none.
  enum DialogType : int32_t { NoServerFound = 1, AddMoreServers = 2 };
  // Whether "Start local server" may be offered at all.
  enum class LocalStart { NotOffered, Offered };

  // A null filter is the default one (this product's version, every kind).
  AddMoreServersDialog(LocalStart localStart, DialogType type, const ServerFilter* filter);
  ~AddMoreServersDialog() override;

  // The server found, after the modal run ended with OK.
  QN::UniString GetHostName() const { return host_; }
  short GetPort() const { return static_cast<short>(port_); }
  uint32_t GetVersion() const { return version_; }
  // Registers the server found in the connection cache as one entered by hand, with its version as the cache
  // numbers them (major * 100 + minor).
  void RegisterEnteredByHand() const;

 private:
  void PanelCloseRequested(const VX::PanelCloseRequestEvent& event, bool* accepted) override;
  void PanelResized(const VX::PanelResizeEvent& event) override;
  void RadioItemChanged(const VX::RadioItemChangeEvent& event) override;
  void ButtonClicked(const VX::ButtonClickEvent& event) override;
  void TextEditChanged(const VX::TextEditChangeEvent& event) override;
  void PosIntEditChanged(const VX::PosIntEditChangeEvent& event) override;

  // What a connection check found: the server answered, it did not, or the user gave up the wait.
  enum class Answer { Connected, NoAnswer, Cancelled };
  // Whether a client connection to host and port can be made (nobody logs in).
  Answer CheckConnection(const QN::UniString& host, uint16_t port) const;
  void RefreshOKButtonText();
  void SetManualEntryStatus();
  // Finds the server the chosen source names; false when none answers.
  bool FindTypedServer();
  bool FindLocalServer();
  bool FindServerOfLinkFile();
  // Tells that the server does not respond (alert 32020) and, when the user asks for it, runs the network
  // diagnostics on the link file, or on host and port when the location is empty; true when they found the
  // server.
  bool OfferDiagnostics(const IO::Location& linkFile);
  bool Diagnose(const IO::Location& linkFile);
  // Checks the found server's version and kind against the filter, showing the alert that refuses it.
  bool CheckServerKind();
  uint32_t RequiredConfiguratorVersion() const;
  void StartLocalOrvaneServer();

  VX::Button okButton_;
  VX::Button cancelButton_;
  VX::LeftText heading_;
  VX::RadioButton localRadio_;
  VX::RadioButton linkFileRadio_;
  VX::RadioButton manualRadio_;
  VX::LeftText addressLabel_;
  VX::TextEdit addressEdit_;
  VX::LeftText portLabel_;
  VX::PosIntEdit portEdit_;
  VX::Separator separator_;
  QN::UniString host_;
  uint16_t port_ = 15001;
  uint32_t version_ = 1500;
  ServerFilter filter_;
};

}  // namespace Orvane::Server::ManagementTool::GUI
