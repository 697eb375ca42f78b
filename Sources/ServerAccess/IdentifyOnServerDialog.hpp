#pragma once

#include <QN/UniString.hpp>
#include <VX/StaticTextObserver.hpp>

#include "ManagementCore/UserGroupType.hpp"
#include "ServerAccess/LoginDialogBase.hpp"

namespace Orvane::Server::ManagementTool::GUI {

// The identify dialog "Identify yourself": asks for a login on one given server and checks it before it
// closes. A login outside the required group keeps the dialog open (alert 32027); any other refused login
// asks again through the failed-login dialog, and cancelling that one closes this dialog as not logged in.
//
// Thread rules: user-interface thread only.
class IdentifyOnServerDialog : public LoginDialogBase, public VX::StaticTextObserver {
 public:
  static constexpr VX::ResourceId kDialogId = 32431;
  enum Item : short {
    kOkButton = 1,
    kCancelButton = 2,
    kServerNameText = 4,
    kUserNameEdit = 6,
    kUserPopup = 7,
    kPasswordEdit = 9,
    kSeparator = 10,
    kMoreOptionsMenu = 11,
  };

  IdentifyOnServerDialog(const QN::UniString& host, short port, const QN::UniString& userName,
                         Core::UserGroupType::Value requiredGroup, bool skipVersionCheck);

  // True only when the dialog closed with OK and the login was accepted.
  bool Invoke();
  QN::UniString GetUserPassword() const { return Password(); }

 private:
  // The server's name shows the host as its tooltip when it does not fit.
  void ItemToolTipRequested(const VX::ItemHelpEvent& event, QN::UniString* toolTip) override;
  // Checks the login, asking again while it is refused; false keeps the dialog open.
  bool CheckLogin() override;

  short port_;
  bool skipVersionCheck_;
  bool failed_ = false;
  Core::UserGroupType::Value requiredGroup_;
};

}  // namespace Orvane::Server::ManagementTool::GUI
