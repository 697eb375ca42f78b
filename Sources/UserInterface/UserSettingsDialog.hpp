#pragma once

#include <cstdint>
#include <vector>

#include <Gfx/Color.hpp>
#include <Orvane/Server/Management/V1/CustomPropertyDefinition.hpp>
#include <Orvane/Server/Management/V1/Role.hpp>
#include <Orvane/Server/Management/V2/User.hpp>
#include <QN/UniString.hpp>
#include <RodEruziri/NativeImage.hpp>
#include <VX/Button.hpp>
#include <VX/ButtonItemObserver.hpp>
#include <VX/CheckBox.hpp>
#include <VX/CheckItemObserver.hpp>
#include <VX/IconButton.hpp>
#include <VX/LeftText.hpp>
#include <VX/ListBoxObserver.hpp>
#include <VX/ModalDialog.hpp>
#include <VX/PanelObserver.hpp>
#include <VX/PasswordEdit.hpp>
#include <VX/PopUp.hpp>
#include <VX/PopUpObserver.hpp>
#include <VX/Separator.hpp>
#include <VX/SingleSelListBox.hpp>
#include <VX/TextEdit.hpp>
#include <VX/TextEditObserver.hpp>
#include <VX/UserControlObserver.hpp>
#include <VX/UserItem.hpp>
#include <VX/UserItemObserver.hpp>
#include <WB/PopupControl.hpp>
#include <WB/PopupMenu.hpp>

#include "ManagementCore/ResourceSession.hpp"
#include "ManagementCore/UserRepositoryManager.hpp"
#include "UserInterface/RecentProjectActionsView.hpp"

namespace Orvane::Server::ManagementTool::GUI {

// "User Settings" (32310): edits one user account of the current management server in the record the caller
// owns: login name (new accounts only), status, password (typed or generated), picture, colour, names,
// e-mail, default role, the Server and Project Administrator memberships and the custom property values. The
// record changes as the fields change; the caller stores it after a confirmed close and never otherwise. The
// dialog reads roles, property definitions, groups and users through the given manager, or through the
// calling thread's session of the current server when none is given.
//
// An existing account opens with empty password fields, since the server never hands out a stored password;
// left empty they mean "unchanged" (the record's password stays empty, which the server's update keeps), and
// only a typed password is checked. A chosen picture becomes a JPEG photo with the type text "JPEG"; a picture
// that cannot be read, decoded or encoded leaves the previous photo. An existing account also shows the user's
// most recent project actions (RecentProjectActionsView), whose workers every close request stops and the
// closed dialog joins.
//
// A confirmed close replaces the record's custom properties by the values shown, the empty ones left out;
// when the definitions could not be read the list stays empty and the record keeps its properties. The
// administrator boxes show the record's memberships: a membership change that could not be made (the manager
// has told why) leaves its box as it was.
//
// Thread rules: user-interface thread only.
class UserSettingsDialog : public VX::ModalDialog,
                           public VX::PanelObserver,
                           public VX::ButtonItemObserver,
                           public VX::TextEditObserver,
                           public VX::UserControlObserver,
                           public VX::UserItemObserver,
                           public VX::CheckItemObserver,
                           public VX::PopUpObserver,
                           public VX::ListBoxObserver {
 public:
  static constexpr VX::ResourceId kDialogId = 32310;
  enum Item : short {
    kOkButton = 1,
    kCancelButton = 2,
    kTopSeparator = 3,
    kLoginCaption = 4,
    kLoginEdit = 5,
    kStatusPopup = 6,
    kPasswordCaption = 7,
    kPasswordEdit = 8,
    kGenerateMenu = 9,
    kVerifyCaption = 10,
    kVerifyEdit = 11,
    kSendPasswordCheck = 12,
    kMiddleSeparator = 13,
    kPicture = 14,
    kColorSwatch = 15,
    kBrowseButton = 16,
    kFirstNameCaption = 17,
    kFirstNameEdit = 18,
    kLastNameCaption = 19,
    kLastNameEdit = 20,
    kEmailCaption = 21,
    kEmailEdit = 22,
    kRoleCaption = 23,
    kRolePopup = 24,
    kServerAdministratorCheck = 25,
    kProjectAdministratorCheck = 26,
    kPropertyValueEdit = 27,
    kPropertyList = 28,
    kActionsCaption = 29,
    kActionsList = 30,
    kBottomSeparator = 31,
  };
  // The entries of the status pop-up.
  enum StatusEntry : short { kEnabledEntry = 1, kDisabledEntry = 2 };

  enum DialogType : int32_t { UserSettings = 1, NewUserSettings = 2 };
  enum EditedUserType : int32_t { OwnAccount = 1, OtherAccount = 2 };
  // Any other value is a non-administrator editor.
  enum EditorType : int32_t { AdministratorEditor = 1, OtherEditor = 2 };

  using User = Orvane::Server::Management::V2::User;
  using Manager = Core::UserRepositoryManager;

  // REQUIRES: `user` outlives the dialog; `manager`, when not null, too.
  UserSettingsDialog(DialogType dialogType, EditedUserType editedUserType, EditorType editorType, User* user,
                     Manager* manager);
  ~UserSettingsDialog() override;

  // Whether the user asked for the password to be sent by e-mail ("Send Password by Email", ticked also by a
  // generated password). The dialog sends nothing itself.
  bool NeedSendEmailToUser() const { return sendPasswordByEmail_; }
  // The picture shown for the user.
  const RodEruziri::NativeImage& GetPicture() const { return picture_; }

 private:
  using Role = Orvane::Server::Management::V1::Role;
  using PropertyDefinitions = Manager::List<Orvane::Server::Management::V1::CustomPropertyDefinition>;

  void PanelOpened(const VX::PanelOpenEvent& event) override;
  void PanelCloseRequested(const VX::PanelCloseRequestEvent& event, bool* accepted) override;
  void PanelClosed(const VX::PanelCloseEvent& event) override;
  void PanelResized(const VX::PanelResizeEvent& event) override;
  void PanelResizeEntered(const VX::PanelResizeEvent& event) override;
  void PanelIdle(const VX::PanelIdleEvent& event) override;
  void ButtonClicked(const VX::ButtonClickEvent& event) override;
  void ItemCharEntered(const VX::ItemCharEnterEvent& event, bool* denyChar) override;
  void TextEditChanged(const VX::TextEditChangeEvent& event) override;
  void UserControlChanged(const VX::UserControlChangeEvent& event) override;
  void UserItemUpdate(const VX::UserItemUpdateEvent& event) override;
  void UserItemClicked(const VX::UserItemClickEvent& event) override;
  void CheckItemChanged(const VX::CheckItemChangeEvent& event) override;
  void PopUpChanged(const VX::PopUpChangeEvent& event) override;
  void ListBoxSelectionChanged(const VX::ListBoxSelectionEvent& event) override;

  void AttachAll();
  void DetachAll();
  void FillFields();
  void FillAdministratorBoxes();
  void FillProperties();
  void FillRoles();
  void RestrictForNonAdministrator();
  void HideActionsForNewAccount();
  void ChoosePicture();
  // Fits the picture item to a picture of w x h, within the picture area, centred; the colour swatch follows.
  void SetSizeOfPictureItem(unsigned width, unsigned height);
  void FillPropertyList(const PropertyDefinitions& definitions);
  void HandleListBoxSelChange();
  void LayoutTabfields();

  // Handlers of single items.
  void StoreCleanedText(VX::TextEdit& edit);
  void StorePropertyValue();
  void StatusChanged();
  void GeneratePassword();
  void ServerAdministratorChanged();
  void ProjectAdministratorChanged();
  bool ConfirmOwnAccountWarning(int16_t text);
  void ChooseColor();
  void BrowsePicture();
  void ShowPhoto(const std::vector<uint8_t>& bytes);

  // The first failing check of a confirmation, as its text of string list 32100; 0 when all pass. Sets
  // `lostConnection` when the server could not be asked.
  int16_t Validate(bool* lostConnection);
  int16_t CheckPasswords() const;
  int16_t CheckLoginIsFree(bool* lostConnection);
  void ApplyRoleChangeNow();
  void StoreProperties();

  bool IsAdministratorEditor() const { return editorType_ == AdministratorEditor; }
  bool CanEditOthers() const { return IsAdministratorEditor() || editedUserType_ == OwnAccount; }

  VX::Button okButton_;
  VX::Button cancelButton_;
  VX::Separator topSeparator_;
  VX::LeftText loginCaption_;
  VX::TextEdit loginEdit_;
  WB::PopupControl statusPopup_;
  VX::LeftText passwordCaption_;
  VX::PasswordEdit passwordEdit_;
  WB::PopupMenu generateMenu_;
  VX::LeftText verifyCaption_;
  VX::PasswordEdit verifyEdit_;
  VX::CheckBox sendPasswordCheck_;
  VX::Separator middleSeparator_;
  VX::UserItem pictureItem_;
  VX::UserItem colorSwatch_;
  VX::IconButton browseButton_;
  VX::LeftText firstNameCaption_;
  VX::TextEdit firstNameEdit_;
  VX::LeftText lastNameCaption_;
  VX::TextEdit lastNameEdit_;
  VX::LeftText emailCaption_;
  VX::TextEdit emailEdit_;
  VX::LeftText roleCaption_;
  VX::PopUp rolePopup_;
  VX::CheckBox serverAdministratorCheck_;
  VX::CheckBox projectAdministratorCheck_;
  VX::TextEdit propertyValueEdit_;
  VX::SingleSelListBox propertyList_;
  VX::LeftText actionsCaption_;
  VX::SingleSelListBox actionsList_;
  VX::Separator bottomSeparator_;

  DialogType dialogType_;
  EditedUserType editedUserType_;
  EditorType editorType_;
  User* user_;
  std::vector<Role> roles_;
  std::vector<QN::UniString> propertyNames_;
  std::vector<QN::UniString> propertyValues_;
  // Whether the property list holds every definition of the server; only then does a confirmed close replace
  // the record's custom properties.
  bool propertyListFilled_ = false;
  Gfx::Color color_;
  RodEruziri::NativeImage picture_;
  int pictureAreaWidth_ = 0;
  int pictureAreaHeight_ = 0;
  VX::Point pictureAreaOrigin_;
  double splitRatio_ = 2;
  bool sendPasswordByEmail_ = false;
  bool defaultRoleChanged_ = false;
  Core::ResourceSession<Manager> session_;
  Manager* manager_;
  RecentProjectActionsView recentActions_;
};

}  // namespace Orvane::Server::ManagementTool::GUI
