#pragma once

#include <memory>

#include <IO/Location.hpp>
#include <QN/Ref.hpp>
#include <QN/UniString.hpp>
#include <VX/Button.hpp>
#include <VX/ButtonItemObserver.hpp>
#include <VX/LeftText.hpp>
#include <VX/ModalDialog.hpp>
#include <VX/PanelObserver.hpp>
#include <VX/PopUp.hpp>
#include <WB/PopupMenu.hpp>

#include "ServerAccess/OrvaneInfo.hpp"
#include "ServerAccess/ServerFilter.hpp"
#include "ServerAccess/ServerPopupManager.hpp"
#include "ServerAccess/ServerPopupManagerObserver.hpp"
#include "ServerAccess/UserPopupManager.hpp"
#include "ServerAccess/UserPopupManagerObserver.hpp"

namespace OVC {

// The select-server dialog (2615): the user picks a server and a remembered user together, and the host gets
// them as a location of the "orvane" scheme with the password remembered for that user and server. The two
// pop-ups follow each other: a user chosen for whom the selected server knows neither a project manager nor an
// administrator clears the server choice (both checks are made on the spot, without a waiting dialog). OK is
// enabled only while a single server is chosen. Closing the dialog, however it ends, remembers the chosen user
// as the last user and writes the client settings file. The layout is read from the library's resources.
//
// Thread rules: user-interface thread only.
class SelectServerDialog : public VX::ModalDialog,
                           public VX::PanelObserver,
                           public VX::ButtonItemObserver,
                           public Orvane::Server::ManagementTool::GUI::ServerPopupManagerObserver,
                           public Orvane::Server::ManagementTool::GUI::UserPopupManagerObserver {
 public:
  using ServerFilter = Orvane::Server::ManagementTool::GUI::ServerFilter;
  using ServerPopupManager = Orvane::Server::ManagementTool::GUI::ServerPopupManager;
  using UserPopupManager = Orvane::Server::ManagementTool::GUI::UserPopupManager;

  static constexpr VX::ResourceId kDialogId = 2615;
  enum Item : short { kOkButton = 1, kCancelButton = 2, kCallerText = 3, kServerPopup = 4, kUserPopup = 5 };

  // `userName` is checked in the user pop-up when it is remembered; `text` is shown above the pop-ups; `filter`
  // (null: the default one) chooses the servers offered.
  SelectServerDialog(const QN::UniString& userName, const QN::UniString& text, const ServerFilter* filter);
  ~SelectServerDialog() override;

  // The chosen server and user: scheme "orvane", the selected host and port, the user name and, coded as in every
  // project location, the password remembered for that user and host (empty when none). Writes the client
  // settings file.
  IO::Location GetSelectedId() const;

 private:
  void PanelResized(const VX::PanelResizeEvent& event) override;
  void ButtonClicked(const VX::ButtonClickEvent& event) override;
  void _SelectionChanged(int marker, ServerPopupManager& manager) override;
  void UserChanged(ServerPopupManager& manager, const QN::UniString& userName, const QN::UniString& password) override;
  void _SelectionChanged(int marker, UserPopupManager& manager) override;
  void ServerChanged(UserPopupManager& manager, const QN::UniString& host, short port) override;

  void RefreshButtonState();
  void RefreshTitle();

  VX::Button okButton_;
  VX::Button cancelButton_;
  VX::LeftText callerText_;
  VX::PopUp serverPopup_;
  WB::PopupMenu userPopup_;
  QN::CountedPtr<Orvane::Server::ManagementTool::GUI::OrvaneInfo> settings_;
  ServerFilter filter_;
  std::unique_ptr<UserPopupManager> userPopupManager_;
  std::unique_ptr<ServerPopupManager> serverPopupManager_;
};

}  // namespace OVC
