#pragma once

#include <cstdint>
#include <memory>

#include <OVCB/FDSignalClientObserver.hpp>
#include <OVCB/PresenceServiceObserver.hpp>
#include <QN/DisposableObject.hpp>
#include <QN/Executor.hpp>
#include <QN/Ref.hpp>
#include <QN/RunnableTask.hpp>
#include <QN/UniString.hpp>
#include <VX/Button.hpp>
#include <VX/ButtonItemObserver.hpp>
#include <VX/Icon.hpp>
#include <VX/IconButton.hpp>
#include <VX/IconItem.hpp>
#include <VX/LeftText.hpp>
#include <VX/MultiLineEdit.hpp>
#include <VX/Palette.hpp>
#include <VX/PanelObserver.hpp>
#include <VX/Separator.hpp>
#include <VX/UserControlObserver.hpp>
#include <VX/UserItem.hpp>
#include <VX/UserItemObserver.hpp>
#include <WB/PopupMenu.hpp>

#include "Messaging/ClientMail.hpp"
#include "Messaging/MailClientActionResultObserverOverExecutor.hpp"

namespace OVCB {
class FDSignalClient;
class PresenceService;
}  // namespace OVCB

namespace OVC {

class MailClient;
class ProjectMembers;

// The floating palette (layout 31046) that shows one message of the opened project: sender or recipients,
// sending time, importance, body, the message's action, and Reply, Close, "Move to Completed" (or "Delete"
// for a completed message) and "Delete Message". There is at most one in the process, driven through the
// static operations; opening it again while it is shown replaces the message it shows. It does not mark the
// message read; the host does that through the message client.
//
// The Action button runs the task of the message's one action; a message with no action or with several
// shows no Action button. The project's presence reaches the palette on the signal client's delivery thread
// and is handed to the user-interface thread before the palette changes anything.
//
// A palette the user closes (Close, the action, a delete, "Move to Completed", the close box) is hidden and
// deleted later by its disposer; from the close on GetCommandPalette returns null and IsExist false.
//
// Thread rules: user-interface thread only. The presence slot runs on the delivery thread and only posts.
class ReadMailPalette : public VX::Palette,
                        public VX::PanelObserver,
                        public VX::ButtonItemObserver,
                        public QN::DisposableObject,
                        public VX::UserControlObserver,
                        public VX::UserItemObserver,
                        public OVCB::PresenceServiceObserver,
                        public MailClientActionResultObserverOverExecutor {
 public:
  static constexpr VX::ResourceId kDialogId = 31046;
  enum Item : short {
    kSenderPhoto = 1,
    kHighImportanceMark = 2,
    kFromLabel = 3,
    kNameText = 5,
    kTimeText = 6,
    kBodyEdit = 7,
    kActionButton = 8,
    kReplyButton = 9,
    kSeparator = 10,
    kCloseButton = 11,
    kCompleteButton = 12,
    kDeleteMenu = 13,
  };

  using MailRef = QN::Ref<ClientMail>;

  // Shows `mail`. `recipients` is the text shown after "To:" for a message the user sent. When a palette is
  // shown, it takes the message, client and recipients text and keeps its member list, signal client and
  // online state; otherwise a new palette is built and shown. False when it cannot be built (no palette is
  // left then). REQUIRES: `client` and `members` outlive the palette. The signal client may go first (a
  // closed project; the disposer deletes a closed palette later): the palette then follows no presence and
  // offers no reply.
  static bool Open(MailRef mail, MailClient* client, const QN::UniString& recipients, ProjectMembers* members,
                   OVCB::FDSignalClient* signalClient);
  // Deletes a shown palette at once; does nothing while none is shown.
  static void Destroy(bool unused);
  static bool IsExist() { return m_PaletteOpened; }
  static ReadMailPalette* GetCommandPalette() { return m_Singleton; }
  // Whether the Action button may be enabled; a shown palette follows at once.
  static void SetActionEnabled(bool enabled);
  static VX::Icon GetHighPriorityIcon();
  static QN::UniString GetToText();
  static QN::UniString GetFromText();

  ~ReadMailPalette() override;
  ReadMailPalette(const ReadMailPalette&) = delete;
  ReadMailPalette& operator=(const ReadMailPalette&) = delete;

  void PanelOpened(const VX::PanelOpenEvent& event) override;
  void PanelCloseRequested(const VX::PanelCloseRequestEvent& event, bool* accepted) override;
  void PanelClosed(const VX::PanelCloseEvent& event) override;
  void PanelResized(const VX::PanelResizeEvent& event) override;
  void ButtonClicked(const VX::ButtonClickEvent& event) override;
  void UserControlChanged(const VX::UserControlChangeEvent& event) override;
  void UserItemUpdate(const VX::UserItemUpdateEvent& event) override;

 protected:
  void _ServiceStateChanged(OVCB::PresenceServiceObserver::VM, int32_t state) override;
  void _DeleteMailCompletedFromExecutor(MailClientActionResultObserverOverExecutor::VM, const IdList& mailIds,
                                        int error) override;
  void _SendMailCompletedFromExecutor(MailClientActionResultObserverOverExecutor::VM, const ClientMail&, const IdList&,
                                      int) override {}

 private:
  struct Impl;
  class PresenceChangedTask;
  // Watches the signal client whose presence service the palette follows: the presence service keeps no
  // record of its observers, so the palette learns of its end from the signal client's destruction notice.
  class SignalClientWatch : public OVCB::FDSignalClientObserver {
   public:
    explicit SignalClientWatch(ReadMailPalette& palette) : palette_(palette) {}
    ~SignalClientWatch() override { DetachFromAllSources(); }
    SignalClientWatch(const SignalClientWatch&) = delete;
    SignalClientWatch& operator=(const SignalClientWatch&) = delete;
    void SourceDestroyed(QN::TS::EventSource&) override { palette_.SignalClientDestroyed(); }

   protected:
    bool _CheckSignalType(VM, SignalId) override { return false; }
    void _SignalReceived(VM, SignalId, const QN::UniString&) override {}

   private:
    ReadMailPalette& palette_;
  };

  ReadMailPalette();

  void SetImpl(Impl* impl);
  Impl* GetImpl() const { return impl_.get(); }
  void AttachToPresence(OVCB::FDSignalClient* signalClient);
  void SignalClientDestroyed();
  // The presence change, on the user-interface thread.
  void PresenceChanged(int32_t state);
  void FillContent();
  void FillActions();
  void FillDeleteMenu();
  void Replay();
  void DeleteMail();
  void RequestClose() { SendCloseRequest(VX::kCancel); }
  bool IsReceived() const;

  static ReadMailPalette* m_Singleton;
  static bool m_PaletteOpened;
  static bool m_actionEnabled;

  VX::UserItem photo_;
  VX::IconItem highImportance_;
  VX::LeftText fromLabel_;
  VX::LeftText name_;
  VX::LeftText time_;
  VX::MultiLineEdit body_;
  VX::Button action_;
  VX::IconButton reply_;
  VX::Separator separator_;
  VX::Button close_;
  VX::Button complete_;
  WB::PopupMenu deleteMenu_;
  QN::RunnableTask actionTask_;
  std::unique_ptr<Impl> impl_;
  OVCB::PresenceService* presence_ = nullptr;
  SignalClientWatch signalClientWatch_{*this};
  // Taken on the user-interface thread, for the tasks the delivery thread posts.
  QN::Executor* const uiExecutor_;
  const uint64_t identity_;
};

}  // namespace OVC
