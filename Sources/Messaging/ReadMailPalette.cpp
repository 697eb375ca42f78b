/*
 * Shows one mail in a floating palette and lets the user run its action, reply, complete it or
 * delete it. Open hands the mail to the palette already shown or builds a new one, and FillContent
 * then sets all texts and button states from Impl. Presence changes come in on another thread, are
 * posted as tasks and lead to FillContent again. A close request ends in PanelCloseRequested,
 * which hides the palette and leaves its deletion to the disposer. FillContent reads impl_
 * unchecked, so it has to be set before the palette is shown.
 */
#include "Messaging/ReadMailPalette.hpp"

#include <exception>
#include <utility>

#include <OVCB/FDSignalClient.hpp>
#include <OVCB/PresenceService.hpp>
#include <OVCB/TaskOnIdentified.hpp>
#include <QN/Clock.hpp>
#include <QN/GarbageCollector.hpp>

#include "Base/DialogKit.hpp"
#include "Base/MessageLoopExecutor.hpp"
#include "Base/UIUtilities.hpp"
#include "Messaging/MailAction.hpp"
#include "Messaging/MailClient.hpp"
#include "Messaging/ProjectMembers.hpp"
#include "Messaging/Runnable.hpp"
#include "Messaging/SendMailPaletteManager.hpp"

namespace OVC {

namespace {

constexpr int16_t kStrings = 32014;
enum StringIndex : int16_t {
  kTo = 1,
  kFrom = 2,
  kDelete = 3,
  kMoveToCompleted = 4,
  kDeleteMessage = 5,
  kReceivedTitle = 6,
  kSentTitle = 7,
};
constexpr VX::ResourceId kHighImportanceIcon = 31048;
constexpr VX::ResourceId kDeleteIcon = 32501;
constexpr int16_t kSenderLeftAlert = 32024;
constexpr short kMenuButtonType = 3;
// The action type of a task that may run whatever the message's state and the presence.
constexpr uint32_t kAlwaysRunnable = 1;

QN::UniString String(int16_t index) { return GetLibResIndString(kStrings, index); }

// Tasks that are no OV::Runnable carry no action type: they count as type 0.
uint32_t ActionTypeOf(const QN::RunnableTask& task) {
  // If GetRunnable gives null, the cast gives null as well and the type is 0.
  const auto* runnable = dynamic_cast<const OV::Runnable*>(task.GetRunnable());
  return runnable == nullptr ? 0 : runnable->GetActionType();
}

}  // namespace

// What the palette currently shows and works with. The three pointers are not owned; client,
// members and signalClient may each be null and are tested before use. online is a stored copy of
// the presence, so that filling the items needs no call to the client.
struct ReadMailPalette::Impl {
  MailRef mail;
  MailClient* client;
  QN::UniString recipients;
  ProjectMembers* members;
  OVCB::FDSignalClient* signalClient;
  bool online;
};

// Carries one presence state to the user-interface thread. It holds the palette's identity beside
// the pointer, because the palette may be deleted while the task is still queued.
class ReadMailPalette::PresenceChangedTask : public OVCB::TaskOnIdentified<ReadMailPalette> {
 public:
  PresenceChangedTask(ReadMailPalette* palette, uint64_t identity, int32_t state)
      : TaskOnIdentified(palette, identity), state_(state) {}

 protected:
  void RunOnTarget(ReadMailPalette& palette) override { palette.PresenceChanged(state_); }

 private:
  int32_t state_;
};

ReadMailPalette* ReadMailPalette::m_Singleton = nullptr;
bool ReadMailPalette::m_PaletteOpened = false;
// Being static, the setting outlives a palette: SetActionEnabled(false) while none is shown still
// disables the button in the next one opened.
bool ReadMailPalette::m_actionEnabled = true;

ReadMailPalette::ReadMailPalette()
    : VX::Palette(GetLibResModule(), kDialogId),
      photo_(*this, kSenderPhoto),
      highImportance_(*this, kHighImportanceMark),
      fromLabel_(*this, kFromLabel),
      name_(*this, kNameText),
      time_(*this, kTimeText),
      body_(*this, kBodyEdit),
      action_(*this, kActionButton),
      reply_(*this, kReplyButton),
      separator_(*this, kSeparator),
      close_(*this, kCloseButton),
      complete_(*this, kCompleteButton),
      deleteMenu_(*this, kDeleteMenu),
      uiExecutor_(&GetMessageLoopExecutor()),
      identity_(GetIdentity()) {
  Attach(static_cast<VX::PanelObserver&>(*this));
  photo_.Attach(static_cast<VX::UserItemObserver&>(*this));
  for (VX::Button* button : {&action_, &close_, &complete_})
    button->Attach(static_cast<VX::ButtonItemObserver&>(*this));
  reply_.Attach(static_cast<VX::ButtonItemObserver&>(*this));
  deleteMenu_.Attach(static_cast<VX::UserControlObserver&>(*this));
  deleteMenu_.SetButtonType(kMenuButtonType);
  SetExecutor(uiExecutor_);
}

ReadMailPalette::~ReadMailPalette() {
  // Tasks still queued for this palette find it gone, and no presence change reaches it any more.
  ToDestroy();
  // presence_ is null when there was no signal client or when it has already gone. The watch on
  // the client itself detaches in its own destructor.
  if (presence_ != nullptr) presence_->Detach(this);
  deleteMenu_.Detach(static_cast<VX::UserControlObserver&>(*this));
  reply_.Detach(static_cast<VX::ButtonItemObserver&>(*this));
  for (VX::Button* button : {&action_, &close_, &complete_})
    button->Detach(static_cast<VX::ButtonItemObserver&>(*this));
  photo_.Detach(static_cast<VX::UserItemObserver&>(*this));
  Detach(static_cast<VX::PanelObserver&>(*this));
  // A closed palette is deleted later by its disposer, and by then m_Singleton may point to a
  // newer palette, which must not be cleared.
  if (m_Singleton == this) m_Singleton = nullptr;
}

bool ReadMailPalette::Open(MailRef mail, MailClient* client, const QN::UniString& recipients, ProjectMembers* members,
                           OVCB::FDSignalClient* signalClient) {
  // Both are tested because they are cleared at different points: PanelCloseRequested empties
  // m_Singleton and PanelClosed resets m_PaletteOpened. A palette on its way out is therefore not
  // given the new mail.
  if (m_PaletteOpened && m_Singleton != nullptr) {
    Impl* impl = m_Singleton->GetImpl();
    impl->mail = std::move(mail);
    impl->client = client;
    impl->recipients = recipients;
    m_Singleton->FillContent();
    return true;
  }
  std::unique_ptr<ReadMailPalette> palette;
  try {
    palette.reset(new ReadMailPalette());
  } catch (const std::exception&) {
    return false;
  }
  if (!palette->IsValid()) return false;
  const bool online = client != nullptr && client->IsOnline();
  // Impl is an aggregate, so these values must stay in the order of its fields. online is only the
  // first reading, and later changes come through PresenceChanged.
  palette->SetImpl(new Impl{std::move(mail), client, recipients, members, signalClient, online});
  palette->AttachToPresence(signalClient);
  palette->SetDisposer(&QN::defaultGarbageCollector);
  palette->BeginEventProcessing();
  // Until here an early return deletes the palette through the unique_ptr. From now on Destroy or
  // the disposer does so.
  m_Singleton = palette.release();
  m_Singleton->Show();
  m_PaletteOpened = true;
  return true;
}

// Unlike a close by the user, this deletes the palette before returning, so code running inside
// one of its handlers must not touch members after a call that may lead here.
void ReadMailPalette::Destroy(bool) {
  if (!m_PaletteOpened || m_Singleton == nullptr) return;
  ReadMailPalette* palette = m_Singleton;
  palette->Hide();
  palette->EndEventProcessing();
  delete palette;
  m_Singleton = nullptr;
  m_PaletteOpened = false;
}

void ReadMailPalette::SetActionEnabled(bool enabled) {
  m_actionEnabled = enabled;
  if (m_PaletteOpened && m_Singleton != nullptr) m_Singleton->FillContent();
}

VX::Icon ReadMailPalette::GetHighPriorityIcon() { return VX::Icon(kHighImportanceIcon, GetLibResModule()); }

QN::UniString ReadMailPalette::GetToText() { return String(kTo); }

QN::UniString ReadMailPalette::GetFromText() { return String(kFrom); }

void ReadMailPalette::SetImpl(Impl* impl) { impl_.reset(impl); }

// Without a signal client the palette follows no presence and keeps the online value that Open
// took from the mail client.
void ReadMailPalette::AttachToPresence(OVCB::FDSignalClient* signalClient) {
  if (signalClient == nullptr) return;
  presence_ = &signalClient->GetPresenceService();
  presence_->Attach(this);
  signalClient->Attach(signalClientWatch_);
}

// The signal client is going, with its presence service: nothing may reach either afterwards.
void ReadMailPalette::SignalClientDestroyed() {
  presence_ = nullptr;
  if (impl_ != nullptr) impl_->signalClient = nullptr;
}

// Presence arrives on the signal client's delivery thread; the items may only be touched on the
// user-interface thread, so the change travels there as a task that runs only while this palette exists.
void ReadMailPalette::_ServiceStateChanged(OVCB::PresenceServiceObserver::VM, int32_t state) {
  // Runs on the delivery thread and reads only uiExecutor_ and identity_, which are const and set
  // in the constructor, so it needs no lock. Reading impl_ here would race with the user-interface
  // thread.
  uiExecutor_->Execute(QN::RunnableTask(new PresenceChangedTask(this, identity_, state)));
}

void ReadMailPalette::PresenceChanged(int32_t state) {
  if (impl_ == nullptr) return;
  // Any state other than Online counts as offline.
  impl_->online = state == OVCB::PresenceService::Online;
  FillContent();
}

bool ReadMailPalette::IsReceived() const { return !impl_->mail->IsSent() && !impl_->mail->IsOut(); }

void ReadMailPalette::PanelOpened(const VX::PanelOpenEvent&) { FillContent(); }

// Sets every item that depends on the mail, whichever mail was shown before, so it can be called
// again after a change of mail, presence or m_actionEnabled. It needs impl_ with a mail in it.
void ReadMailPalette::FillContent() {
  const ClientMail& mail = *impl_->mail;
  highImportance_.SetVisibility(mail.GetImportance() > ClientMail::Importance::Medium);
  if (IsReceived()) {
    fromLabel_.SetText(String(kFrom));
    // The member list's name for the sender is preferred; without a list the full name stored in
    // the mail is shown.
    name_.SetText(impl_->members != nullptr
                      ? impl_->members->GetShownSenderName(mail.GetSender(), mail.GetSenderFullName())
                      : mail.GetSenderFullName());
    SetTitle(String(kReceivedTitle));
  } else {
    fromLabel_.SetText(String(kTo));
    name_.SetText(impl_->recipients);
    SetTitle(String(kSentTitle));
  }
  time_.SetText(TIGetTimeString(mail.GetSendingTime(), 0));
  body_.SetText(mail.GetBodyText());
  FillDeleteMenu();
  // The label must match the branch ButtonClicked takes for complete_, which tests IsHistorical
  // too: a completed mail is deleted, any other is moved to completed.
  complete_.SetText(String(mail.IsHistorical() ? kDelete : kMoveToCompleted));
  FillActions();
  photo_.Redraw();
}

void ReadMailPalette::FillDeleteMenu() {
  deleteMenu_.DeleteAllItems();
  deleteMenu_.AppendItem(String(kDeleteMessage), VX::Icon(kDeleteIcon, GetLibResModule()));
}

void ReadMailPalette::FillActions() {
  ClientMail& mail = *impl_->mail;
  const ClientMail::ActionList actions = mail.GetActionList();
  // Only a message with exactly one action that yields a button offers it; any other keeps no task, so the
  // button never runs what an earlier message offered.
  actionTask_ = QN::RunnableTask();
  if (actions.GetSize() == 1 && actions[0]) {
    MailAction::ActionItems items;
    actions[0]->GetActionItems(mail, items);
    // Only the first item is used for the button, even if the action yields more.
    if (!items.IsEmpty()) {
      action_.SetText(items[0].first);
      actionTask_ = items[0].second;
    }
  }
  const bool offered = !actionTask_.IsEmpty();
  action_.SetVisibility(offered);
  // Open means received, not yet completed, and online. A completed mail gives false even when
  // online, so reply is disabled and the action falls under the stricter test below.
  const bool open = impl_->online && IsReceived() && !mail.IsHistorical();
  if (open) {
    action_.SetStatus(m_actionEnabled);
  } else {
    // Outside the open state only a task of type kAlwaysRunnable stays enabled. A task of type 0,
    // for example, is disabled as soon as presence is lost and enabled again by the next
    // PresenceChanged to Online.
    action_.SetStatus(m_actionEnabled && offered && ActionTypeOf(actionTask_) == kAlwaysRunnable);
  }
  reply_.SetStatus(open);
  // Offline, the button is enabled for a mail still to be completed but disabled for a completed
  // one, where it would delete. With IsOut true it is disabled in both cases. The delete menu
  // below covers the other deletion, that of a mail not yet completed.
  complete_.SetStatus(!mail.IsOut() && (!mail.IsHistorical() || impl_->online));
  deleteMenu_.SetStatus(!mail.IsHistorical() && impl_->online && !mail.IsOut());
  deleteMenu_.Redraw();
}

void ReadMailPalette::UserItemUpdate(const VX::UserItemUpdateEvent& event) {
  if (event.GetSource() != &photo_ || impl_ == nullptr) return;
  RodEruziri::NativeImage picture;
  int16_t id = 0;
  // The photo is the sender's, for a sent mail too. Without a member list or a matching login
  // name, picture stays empty and is still passed on for drawing.
  if (impl_->members != nullptr && impl_->members->GetUserIdFromLoginName(impl_->mail->GetSender(), id)) {
    picture = impl_->members->GetImageFromId(id);
  }
  DrawUserPhoto(event, photo_, picture);
}

void ReadMailPalette::ButtonClicked(const VX::ButtonClickEvent& event) {
  if (event.GetSource() == &close_) {
    RequestClose();
  } else if (event.GetSource() == &action_) {
    // The task may outlive this palette's hold on it: an action may open or close palettes.
    const QN::RunnableTask task = actionTask_;
    // The task may delete this palette, so the identity is copied to a local, and no member is
    // touched afterwards until InstanceExist has confirmed that the object is still there.
    const uint64_t identity = identity_;
    if (!task.IsEmpty()) task.Run();
    if (OVCB::Identified::InstanceExist(identity)) RequestClose();
  } else if (event.GetSource() == &reply_) {
    Replay();
  } else if (event.GetSource() == &complete_) {
    if (impl_->mail->IsHistorical()) {
      DeleteMail();
    } else if (impl_->client != nullptr) {
      impl_->client->SetMailHistoricalMessage(*impl_->mail);
    }
    RequestClose();
  }
}

void ReadMailPalette::UserControlChanged(const VX::UserControlChangeEvent& event) {
  // The menu has a single entry, so any value from 1 up means delete, and lower values are
  // ignored.
  if (event.GetSource() != &deleteMenu_ || event.GetValue() < 1) return;
  DeleteMail();
  RequestClose();
}

void ReadMailPalette::DeleteMail() {
  if (impl_->client != nullptr) impl_->client->DeleteMail(impl_->mail->GetId(), nullptr);
}

void ReadMailPalette::Replay() {
  const ClientMail& original = *impl_->mail;
  // Without a member list the sender cannot be confirmed, so this is handled like a sender who has
  // left. A missing signal client, tested next, ends the reply without an alert.
  if (impl_->members == nullptr || !impl_->members->IsMember(original.GetSender())) {
    LibResAlert(kSenderLeftAlert);
    return;
  }
  if (impl_->signalClient == nullptr) return;
  ClientMail reply(original);
  // The reply joins the original's thread: a notice without a stored root starts the thread itself. The id is
  // cleared so that the reply can never be taken for the original.
  const QN::UniString root = original.GetParentMailId();
  reply.SetParentMailId(root.IsEmpty() ? original.GetId() : root);
  reply.SetId(QN::UniString());
  SendMailPaletteManager::OpenSendMailPalette(impl_->client, *impl_->members, impl_->signalClient->GetPresenceService(),
                                              SendMailDialogBase::DestinationList{original.GetSender()},
                                              std::move(reply), {}, 0, /*showToButton=*/true, nullptr, nullptr);
}

void ReadMailPalette::PanelCloseRequested(const VX::PanelCloseRequestEvent& event, bool* accepted) {
  *accepted = true;
  // A request from another source is accepted but does not hide or dispose this palette.
  if (event.GetSource() != this) return;
  Hide();
  EndEventProcessing();
  // Nobody is handed the palette once the user closed it: the disposer deletes it later.
  if (m_Singleton == this) m_Singleton = nullptr;
  Dispose();
}

void ReadMailPalette::PanelClosed(const VX::PanelCloseEvent&) { m_PaletteOpened = false; }

void ReadMailPalette::_DeleteMailCompletedFromExecutor(MailClientActionResultObserverOverExecutor::VM, const IdList&,
                                                       int) {
  RequestClose();
}

void ReadMailPalette::PanelResized(const VX::PanelResizeEvent& event) {
  // The body alone grows in both directions. Items below it move down with the lower edge, and
  // items not in the table, such as the photo, are left to keep their place.
  ApplyResizeTable(*this, event,
                   {{name_, Follow::GrowX},
                    {time_, Follow::GrowX},
                    {highImportance_, Follow::MoveX},
                    {body_, Follow::GrowX | Follow::GrowY},
                    {action_, Follow::MoveY | Follow::GrowX},
                    {separator_, Follow::MoveY | Follow::GrowX},
                    {close_, Follow::MoveY | Follow::GrowX},
                    {reply_, Follow::MoveX | Follow::MoveY},
                    {complete_, Follow::MoveX | Follow::MoveY},
                    {deleteMenu_, Follow::MoveX | Follow::MoveY}});
}

}  // namespace OVC
