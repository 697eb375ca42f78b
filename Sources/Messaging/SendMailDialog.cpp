/*
 * Binds the send-message form to a real modal window: the constructor builds the window first,
 * then its items, and hands both to ConnectWindow, after which the form logic runs on the window's
 * events. The overrides give that logic what it cannot do alone, such as resizing, titling and
 * splitter moves, and access to the caller's recipient list and message, both held by reference.
 */
#include "Messaging/SendMailDialog.hpp"

#include <utility>

#include "Base/DialogKit.hpp"
#include "Base/UIUtilities.hpp"

namespace OVC {

SendMailDialog::SendMailDialog(const ProjectMembers& members, const OVCB::PresenceService& presence,
                               DestinationList& recipients, ClientMail& mail, TaskList tasks, short initialTask,
                               bool showToButton, bool* notify)
    : VX::ModalDialog(GetLibResModule(), kDialogId),
      SendMailDialogBase(members, presence, std::move(tasks), initialTask, showToButton, notify),
      items_(*this),
      recipients_(recipients),
      mail_(mail) {
  ConnectWindow(*this, items_);
}

// The rows are cleared here because items_ still exists in this body; when the base destructor
// runs, the list is gone and only a pointer to it remains.
SendMailDialog::~SendMailDialog() { ClearDestinationList(); }

void SendMailDialog::PanelResized(const VX::PanelResizeEvent& event) { WindowResized(event); }

void SendMailDialog::ButtonClicked(const VX::ButtonClickEvent& event) {
  // Cancel closes without asking, whatever the text; only the close box asks.
  if (event.GetSource() == &items_.cancel) cancelledByButton_ = true;
  CloseOnOkOrCancel(*this, event, items_.send, &items_.cancel);
}

void SendMailDialog::Resize(short dx, short dy) { VX::Dialog::Resize(dx, dy); }

void SendMailDialog::SetTitle(const char* title) { VX::ModalDialog::SetTitle(title); }

void SendMailDialog::HandleSplitterDragged(short d) { MoveSplitter(d); }

VX::Rect SendMailDialog::GetClientRectation() { return ClientAreaOnScreen(*this); }

SendMailDialogBase::DestinationList& SendMailDialog::GetDestinationList() { return recipients_; }

ClientMail& SendMailDialog::GetClientMail() { return mail_; }

}  // namespace OVC
