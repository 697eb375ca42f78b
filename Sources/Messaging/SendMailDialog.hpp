#pragma once

#include <VX/ModalDialog.hpp>

#include "Messaging/SendMailDialogBase.hpp"

namespace OVC {

// The send-message form (SendMailDialogBase) as a modal dialog, layout 31042, on the caller's recipient list
// and message. Invoke returns true when the user sent: the message then holds the text, the chosen task, the
// importance and type 1 (normal), the list the chosen logins and the notify flag the mode; the caller sends the
// message itself. On false the message is untouched, while the list and the flag keep what the form wrote.
// Send and Cancel close it; the close box asks first (alert 32025) when there is text.
//
// Thread rules: user-interface thread only.
class SendMailDialog : public VX::ModalDialog, public SendMailDialogBase {
 public:
  static constexpr VX::ResourceId kDialogId = 31042;

  // REQUIRES: every reference and `notify` outlive the dialog.
  SendMailDialog(const ProjectMembers& members, const OVCB::PresenceService& presence, DestinationList& recipients,
                 ClientMail& mail, TaskList tasks, short initialTask, bool showToButton, bool* notify);
  ~SendMailDialog() override;

  void PanelResized(const VX::PanelResizeEvent& event) override;
  void ButtonClicked(const VX::ButtonClickEvent& event) override;

 protected:
  void Resize(short dx, short dy) override;
  void SetTitle(const char* title) override;
  void HandleSplitterDragged(short d) override;
  VX::Rect GetClientRectation() override;
  DestinationList& GetDestinationList() override;
  ClientMail& GetClientMail() override;

 private:
  FormItems items_;
  DestinationList& recipients_;
  ClientMail& mail_;
};

}  // namespace OVC
