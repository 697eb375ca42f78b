#include "Messaging/SendMailDialog.hpp"

#include <utility>

#include "Base/UIUtilities.hpp"

namespace OVC {

namespace {

constexpr VX::ResourceId kLayout = 31042;

}  // namespace

SendMailDialog::SendMailDialog(const ProjectMembers& members, const OVCB::PresenceService& presence,
                               DestinationList& recipients, ClientMail& mail, TaskList tasks, short initialTask,
                               bool showToButton, bool* notify)
    : VX::ModalDialog(GetLibResModule(), kLayout),
      SendMailDialogBase(members, presence, std::move(tasks), initialTask, showToButton, notify),
      items_(*this),
      recipients_(recipients),
      mail_(mail) {
  ConnectWindow(*this, items_);
}

SendMailDialog::~SendMailDialog() { ClearDestinationList(); }

void SendMailDialog::PanelResized(const VX::PanelResizeEvent& event) { WindowResized(event); }

void SendMailDialog::ButtonClicked(const VX::ButtonClickEvent& event) {
  if (event.GetSource() == &items_.send) {
    PostCloseRequest(1);
  } else if (event.GetSource() == &items_.cancel) {
    cancelledByButton_ = true;
    PostCloseRequest(2);
  }
}

void SendMailDialog::Resize(short dx, short dy) { VX::Dialog::Resize(dx, dy); }

void SendMailDialog::SetTitle(const char* title) { VX::ModalDialog::SetTitle(title); }

void SendMailDialog::HandleSplitterDragged(short d) { MoveSplitter(d); }

VX::Rect SendMailDialog::GetClientRectation() { return ClientAreaOnScreen(*this); }

SendMailDialogBase::DestinationList& SendMailDialog::GetDestinationList() { return recipients_; }

ClientMail& SendMailDialog::GetClientMail() { return mail_; }

}  // namespace OVC
