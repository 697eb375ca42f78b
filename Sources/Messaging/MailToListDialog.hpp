#pragma once

#include <QN/Array.hpp>
#include <QN/UniString.hpp>
#include <VX/CheckBox.hpp>
#include <VX/CheckItemObserver.hpp>
#include <VX/ListBoxObserver.hpp>
#include <VX/ModalDialog.hpp>
#include <VX/PanelObserver.hpp>
#include <VX/Separator.hpp>
#include <VX/SingleSelListBox.hpp>

#include "Messaging/SendMailDialogBase.hpp"

namespace OVC {

// The recipient chooser (layout 31043) that a send form opens from its "To:" button: every member of the
// project with a tick mark, a photo (veiled while the member is offline) or a presence icon, and the name,
// which carries " (login)" when another member has the same full name; "All Users" ticks or unticks everyone.
// It opens left of the "To:" button, or right of it when the screen ends on the left. Closing it, however it
// closes, writes the ticked logins into the owner's recipient list in row order and unticks "To:".
//
// Thread rules: user-interface thread only. Lives on the stack of the owner's run of it.
class SendMailDialogBase::MailToListDialog : public VX::ModalDialog,
                                             public VX::PanelObserver,
                                             public VX::ListBoxObserver,
                                             public VX::CheckItemObserver {
 public:
  static constexpr VX::ResourceId kDialogId = 31043;
  enum Item : short { kAllUsersCheck = 1, kSeparator = 2, kMemberList = 3 };

  struct MemberStruct {
    QN::UniString login;
    QN::UniString text;
    bool selected = false;
  };

  explicit MailToListDialog(SendMailDialogBase& owner);
  ~MailToListDialog() override;

  bool IsAllUsersChecked() const { return allUsers_.IsChecked(); }

  void PanelOpened(const VX::PanelOpenEvent& event) override;
  void PanelClosed(const VX::PanelCloseEvent& event) override;
  void ListBoxClicked(const VX::ListBoxClickEvent& event) override;
  void CheckItemChanged(const VX::CheckItemChangeEvent& event) override;

 private:
  void FillMemberList();
  void ShowTick(short row);
  void TickAllUsersWhenEveryoneIs();

  VX::CheckBox allUsers_;
  VX::Separator separator_;
  VX::SingleSelListBox list_;
  SendMailDialogBase* const owner_;
  QN::Array<MemberStruct> rows_;
};

}  // namespace OVC
