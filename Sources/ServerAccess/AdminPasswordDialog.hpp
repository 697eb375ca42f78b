#pragma once

#include <cstdint>

#include <QN/UniString.hpp>
#include <VX/Button.hpp>
#include <VX/ButtonItemObserver.hpp>
#include <VX/LeftText.hpp>
#include <VX/ModalDialog.hpp>
#include <VX/PanelObserver.hpp>
#include <VX/PasswordEdit.hpp>
#include <VX/Separator.hpp>
#include <VX/TextEdit.hpp>

namespace Orvane::Server::ManagementTool::GUI {

// "Administrator Login" (32434): asks for an administrator's user name and password, with a note that says
// why (string list 32113). OK accepts, Cancel cancels; there is no check at close. It grows in width: the
// buttons keep to the right edge, the edits and separators widen.
//
// Thread rules: user-interface thread only.
class AdminPasswordDialog : public VX::ModalDialog, public VX::PanelObserver, public VX::ButtonItemObserver {
 public:
  static constexpr VX::ResourceId kDialogId = 32434;
  enum Item : short {
    kOkButton = 1,
    kCancelButton = 2,
    kNote = 4,
    kTopSeparator = 5,
    kUserNameEdit = 7,
    kPasswordEdit = 9,
    kBottomSeparator = 10,
  };
  // Why the login is asked for; other values show no note.
  enum DialogType : int32_t { NoNote = 0, RegisterNewUser = 1, CreateSupportPackage = 2 };

  explicit AdminPasswordDialog(DialogType type);
  ~AdminPasswordDialog() override;

  // The edits' texts now (also after the dialog closed).
  QN::UniString GetUserName() const { return userNameEdit_.GetText(); }
  QN::UniString GetUserPasswd() const { return passwordEdit_.GetText(); }

 private:
  void PanelResized(const VX::PanelResizeEvent& event) override;
  void ButtonClicked(const VX::ButtonClickEvent& event) override;

  VX::Button okButton_;
  VX::Button cancelButton_;
  VX::LeftText note_;
  VX::Separator topSeparator_;
  VX::TextEdit userNameEdit_;
  VX::PasswordEdit passwordEdit_;
  VX::Separator bottomSeparator_;
};

}  // namespace Orvane::Server::ManagementTool::GUI
