/*
 * Runs the send-message form as a floating window, from construction to disposal. The constructor
 * builds the items, connects them to the form and registers the palette manager as dispose
 * handler. Send and Cancel only set a flag and ask for a close; PanelCloseRequested then reads the
 * flags to decide whether to fill the message, warn, deliver and dispose. The short overrides at
 * the end give the form this window's operations and its own recipients and message.
 */
#include "Messaging/SendMailPalette.hpp"

#include <utility>

#include "Base/UIUtilities.hpp"
#include "Messaging/MailClient.hpp"
#include "Messaging/ProjectMembers.hpp"
#include "Messaging/SendMailPaletteManager.hpp"

namespace OVC {

namespace {

constexpr int16_t kUnsentAlert = 32025;

}  // namespace

// The Palette base is built before items_, because FormItems makes its views on this panel.
SendMailPalette::SendMailPalette(MailClient* client, const ProjectMembers& members,
                                 const OVCB::PresenceService& presence, DestinationList recipients, ClientMail mail,
                                 TaskList tasks, short initialTask, bool showToButton, bool* notify,
                                 SendCallback callback)
    : VX::Palette(GetLibResModule(), kDialogId),
      SendMailDialogBase(members, presence, std::move(tasks), initialTask, showToButton, notify),
      items_(*this),
      client_(client),
      members_(&members),
      callback_(callback),
      recipients_(std::move(recipients)),
      mail_(std::move(mail)) {
  ConnectWindow(*this, items_);
  SetDisposer(&QN::defaultGarbageCollector);
  SetDisposeHandler(&SendMailPaletteManager::GetInstance());
}

// The list is cleared here because items_ still exists in this body; by the time the base form's
// destructor runs, the items are gone.
SendMailPalette::~SendMailPalette() { ClearDestinationList(); }

void SendMailPalette::PanelOpened(const VX::PanelOpenEvent& event) {
  SendMailDialogBase::PanelOpened(event);
  ++mOpenDialogNum;
}

void SendMailPalette::PanelClosed(const VX::PanelCloseEvent&) { --mOpenDialogNum; }

void SendMailPalette::PanelResized(const VX::PanelResizeEvent& event) { WindowResized(event); }

void SendMailPalette::ButtonClicked(const VX::ButtonClickEvent& event) {
  if (event.GetSource() == &items_.send) {
    sendRequested_ = true;
    SendCloseRequest(VX::kAccept);
  } else if (event.GetSource() == &items_.cancel) {
    cancelledByButton_ = true;
    SendCloseRequest(VX::kCancel);
  }
}

void SendMailPalette::PanelCloseRequested(const VX::PanelCloseRequestEvent&, bool* accepted) {
  *accepted = !sendRequested_ || SetMail();
  if (!*accepted) return;
  if (!sendRequested_ && !cancelledByButton_ && HasUnsentText() && LibResAlert(kUnsentAlert) == 2) {
    *accepted = false;
    return;
  }
  KeepSplitterTop();
  Hide();
  EndEventProcessing();
  if (sendRequested_) {
    if (callback_ != nullptr) {
      callback_(recipients_, mail_);
    } else if (client_ != nullptr) {
      SendMail();
    }
  }
  // The manager forgets the palette now; the disposer deletes it once this event is over.
  Dispose();
}

void SendMailPalette::SendMail() {
  QN::UniString names;
  for (const QN::UniString& login : recipients_) {
    QN::UniString fullName;
    members_->GetFullNameFromLoginName(login, fullName);
    if (fullName.IsEmpty()) continue;
    names += fullName;
    names += ", ";
  }
  // Drops the last separator: "Ann, Bo, " has 9 characters and becomes the 7 of "Ann, Bo". The
  // length test keeps an empty string from giving a negative length.
  if (names.GetLength() > 1) names = names.GetSubstring(0, names.GetLength() - 2);
  mail_.SetRecipientsFullName(names);
  mail_.SetRecipientsLoginName(DestinationList());
  mail_.SetSendingTime(0);
  client_->SendMail(recipients_, mail_, nullptr);
}

// The qualified name is needed: a plain Resize would call this override again without end.
void SendMailPalette::Resize(short dx, short dy) { VX::Dialog::Resize(dx, dy); }

void SendMailPalette::SetTitle(const char* title) { VX::Palette::SetTitle(title); }

void SendMailPalette::HandleSplitterDragged(short d) { MoveSplitter(d); }

VX::Rect SendMailPalette::GetClientRectation() { return ClientAreaOnScreen(*this); }

SendMailDialogBase::DestinationList& SendMailPalette::GetDestinationList() { return recipients_; }

ClientMail& SendMailPalette::GetClientMail() { return mail_; }

}  // namespace OVC
