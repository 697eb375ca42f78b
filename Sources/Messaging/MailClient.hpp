#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>

#include <IO/Location.hpp>
#include <OVCB/FDSignalClient.hpp>
#include <OVCB/FDSignalClientObserver.hpp>
#include <OVCB/PresenceServiceObserver.hpp>
#include <OVCB/ProjectConnectionManagerInterface.hpp>
#include <Orvane/Client/OrvaneClient.hpp>
#include <QN/Array.hpp>
#include <QN/HashTable.hpp>
#include <QN/Lock.hpp>
#include <QN/PooledExecutor.hpp>
#include <QN/Ref.hpp>
#include <QN/TS/EventSource.hpp>
#include <QN/ThreadAnnotations.hpp>
#include <QN/UniString.hpp>

#include "Messaging/ClientMail.hpp"
#include "Messaging/MailClientActionResultObserverOverExecutor.hpp"
#include "Messaging/MailClientObserver.hpp"
#include "Messaging/MailListMerge.hpp"
#include "Messaging/Outbox.hpp"
#include "Messaging/OutboxObserver.hpp"
#include "Messaging/ProjectMembers.hpp"
#include "Messaging/ProjectMembersObserver.hpp"

namespace OVC {

// The message client of one opened shared project: the inbox of received messages, kept in memory and in
// "Mails.dat" of the project's cache folder (Messaging/MailListFile.hpp), and the outbox of messages not yet
// sent (Outbox). The server's signal 4 refreshes the inbox: the refresh asks the server on the client's own
// worker for the messages after the newest one held, with their read and completed (historical) states, and
// merges them on the user-interface thread, where the observers are told. Read and completed marks are made
// locally at once and reach the server at the next merge. SendMail puts a message into the outbox and sends
// the outbox while the project's presence is online; DeleteMails deletes on the server. SynchronizeLogOut
// marks every message completed on the server before the user leaves.
//
// Other processes of the user that opened the same project keep the same files. Each save of "Mails.dat"
// holds the file's inter-process lock (MailListFileLock), reads the file again and merges it by message id
// (Messaging/MailListMerge.hpp) against the inbox as it was at this client's last read or write of the file:
// messages and marks another process saved are kept, and a message it dropped does not come back from this
// inbox; a record this process cannot read is written back as it was. A read that finds only part of the file
// (missing, damaged) takes nothing for a removal. The inbox itself takes in only what the server reports, as
// before; a save may wait for another process's save within the lock's bound.
//
// One message client is live per process (m_instance); every task reaches it there and does nothing once it
// is gone or has been replaced. A second client built while one is live throws QN::PreconditionException.
//
// Failures: refreshes fail silently (the next one tries again); flag updates show alert 31049, deletes alert
// 31041 and a -7003 result, sends dialog 32028 unless the user switched it off ("Do not show again!"); a
// message whose send failed stays in the outbox for the next run.
//
// Thread rules: user-interface thread only. The observer slots run where their sources deliver: signals and
// presence changes on the signal client's delivery thread.
class MailClient : public OVCB::FDSignalClientObserver,
                   public OVCB::PresenceServiceObserver,
                   public MailClientActionResultObserverOverExecutor,
                   public ProjectMembersObserver,
                   public QN::TS::EventSource {
 public:
  using MailRef = QN::Ref<ClientMail>;
  using MailList = QN::Array<MailRef>;
  using IdList = QN::PagedArray<QN::UniString, 8>;
  using FlagTable = QN::HashTable<QN::UniString, bool>;

  // What a task needs to reach the server; copied under the connection lock.
  struct ConnectionData {
    QN::UniString host;
    uint16_t port = 0;
    QN::UniString loginName;
    QN::UniString userName;
    QN::UniString password;
    QN::UniString sessionId;
  };

  // The live message client, or null.
  static std::atomic<MailClient*> m_instance;

  // Reads "Outbox.dat" and "Mails.dat" of the manager's cache folder and starts the first refresh.
  // REQUIRES: `members` is not null; the signal client, the manager and the member list outlive the client.
  MailClient(OVCB::FDSignalClient& signalClient, const OVCB::ProjectConnectionManagerInterface* manager,
             ProjectMembers* members);
  // Saves both files; returns once the worker has ended.
  ~MailClient() override;
  MailClient(const MailClient&) = delete;
  MailClient& operator=(const MailClient&) = delete;

  void Attach(MailClientObserver& observer) { QN::TS::EventSource::Attach(observer); }
  void Detach(MailClientObserver& observer) { QN::TS::EventSource::Detach(observer); }
  void AttachOutbox(OutboxObserver& observer) { outbox_.Attach(observer); }
  void DetachOutbox(OutboxObserver& observer) { outbox_.Detach(observer); }

  // The inbox, oldest first.
  const MailList& GetMails() const { return inbox_; }
  // The first inbox message with that id; false and an empty reference when none.
  bool GetMail(const QN::UniString& id, MailRef& mail) const;
  // The outbox's messages as they are now (a list of this client's, refreshed at each call).
  Outbox::MailList& GetOutboxMails();
  void DeleteOutboxMails(const IdList& ids) { outbox_.DeleteMails(ids); }
  void SetOutboxMailsHistorical(const IdList& ids) { outbox_.SetMailsHistorical(ids); }
  ProjectMembers& GetProjectMembers() { return *members_; }
  bool IsLogOut() const { return loggedOut_.load(); }
  bool IsOnline() const;
  void SetPassword(const QN::UniString& password) QN_EXCLUDES(connectionLock_);

  // Marks an inbox message read (completed) here; the server hears of it at the next merge. "Mails.dat" is
  // written at every sixth such change.
  void SetMailReadMessage(ClientMail& mail);
  void SetMailHistoricalMessage(ClientMail& mail);
  // Sets the flag of these messages on the server, in the background.
  void SetMailsRead(const IdList& ids, bool read);
  void SetMailsHistorical(const IdList& ids, bool historical);
  void SetMailRead(const QN::UniString& id, bool read) { SetMailsRead(IdList{id}, read); }
  void SetMailHistorical(const QN::UniString& id, bool historical) { SetMailsHistorical(IdList{id}, historical); }
  // Waits for the queued work, then marks every message not yet completed completed on the server and logs
  // the client out; afterwards no task does anything. The server call runs on the worker behind the waiting
  // dialog. Alert 31049 and still logged in when that fails.
  void SynchronizeLogOut();

  // Stamps `mail` with the recipients, this user as sender and the time, stores a copy in the outbox and
  // sends the outbox while the presence is online. `observer` (null: this client) hears of this message once
  // it is sent, whichever run sends it, and only while the observer lives (it detaches from its sources as
  // it goes, QN::TS::EventObserver); messages from "Outbox.dat" are reported to this client.
  void SendMail(const IdList& recipients, ClientMail& mail, MailClientActionResultObserver* observer)
      QN_EXCLUDES(requestersLock_);
  // Deletes the messages on the server, then refreshes the inbox; `observer` (null: this client) hears the
  // server's list of ids, with -7003 when the delete failed, while it lives.
  void DeleteMails(const IdList& ids, MailClientActionResultObserver* observer);
  void DeleteMail(const QN::UniString& id, MailClientActionResultObserver* observer) {
    DeleteMails(IdList{id}, observer);
  }

 protected:
  bool _CheckSignalType(FDSignalClientObserver::VM, SignalId signal) override;
  void _SignalReceived(FDSignalClientObserver::VM, SignalId signal, const QN::UniString& text) override;
  void _ServiceStateChanged(PresenceServiceObserver::VM, int32_t state) override;
  void _ProjectMembersChanged(ProjectMembersObserver::VM) override;
  void _SendMailCompletedFromExecutor(MailClientActionResultObserverOverExecutor::VM, const ClientMail&, const IdList&,
                                      int) override {}
  void _DeleteMailCompletedFromExecutor(MailClientActionResultObserverOverExecutor::VM, const IdList&, int) override {}

 private:
  class RefreshMailsTask;
  class SynchronizeMailsTask;
  class SetMailsFlagTask;
  class SendMailTask;
  class DeleteMailsTask;
  class LogOutTask;

  void RefreshMails(MailClientObserver::RefreshMailListReason::Value reason);
  void Merge(MailList& fresh, const FlagTable& read, const FlagTable& historical,
             MailClientObserver::RefreshMailListReason::Value reason);
  // Merge's steps, with those of Messaging/InboxMerge.hpp. Puts `fresh` into the inbox (a message the user
  // sent, other than a request, as completed) and tells the observers; false when `fresh` is empty.
  bool AddNewMails(const MailList& fresh, MailClientObserver::RefreshMailListReason::Value reason);
  int32_t ReadFromDisc();
  // Saves "Mails.dat" merged with the file as another process may have saved it (Messaging/MailListMerge.hpp):
  // 0, or the failure of the initial read, of the read before the write, or of the write.
  int32_t WriteToDisc();
  void NotifyObserversAboutMailListChanged();
  void NotifyObserversAboutNewMailExists(const MailClientObserver::MailArrayRef& mails,
                                         MailClientObserver::RefreshMailListReason::Value reason);
  // A local flag change: counts it, saves every sixth, tells the observers.
  void LocalFlagChanged(ClientMail& mail);
  void PublishLastRepositoryTime();
  // Hands `task` to the worker unless it is shut down or cancelled; false when it was not taken.
  bool Queue(QN::Runnable* task);

  ConnectionData GetConnectionData() const QN_EXCLUDES(connectionLock_);
  // A protocol client on the opened project's session, logged in with `password`.
  QN::Ref<Orvane::Client::OrvaneClient> OpenClient(const ConnectionData& connection,
                                                   const QN::UniString& password) const;

  // The send-running flag: claimed before a send task is queued, released when it ends. A claim that
  // presence coming online could not make is remembered, and the ending run is told to start the next one.
  enum class Claimant { NewMessage, PresenceOnline };
  enum class SendRestart { None, CameOnlineMeanwhile };
  bool ProcessSendTask(Claimant claimant) QN_EXCLUDES(sendLock_);
  SendRestart SendTaskFinished() QN_EXCLUDES(sendLock_);
  void StartSendTask();
  // Tells the requester of the outbox message `outboxId` (this client when it has none) that `mail` was sent.
  void ReportSent(const QN::UniString& outboxId, const ClientMail& mail, const IdList& failedRecipients)
      QN_EXCLUDES(requestersLock_);
  // Construction's undo and destruction's first steps: no signal, presence change or task reaches the client
  // afterwards, and it is no longer the live one.
  void StopAndUnregister();

  // The first member's check; it runs before any other member is built.
  static bool RequireNoLiveClient();
  const bool unique_ = RequireNoLiveClient();
  // Which client of the process this is: a client built later may take the address of one destroyed, so a
  // task left in the message loop names its client by both.
  static std::atomic<uint64_t> clientsMade_;
  const uint64_t serial_ = ++clientsMade_;

  std::unique_ptr<QN::PooledExecutor> executor_;
  IO::Location inboxFile_;
  // The status of the read of "Mails.dat" when the client was made. A file that exists but could not be read
  // may hold marks the server has not been told yet, and the inbox is filled from the server without them,
  // so that file is never replaced while this client lives (the next one reads it again).
  int32_t inboxReadStatus_ = 0;
  MailList inbox_;
  // The inbox as it was when "Mails.dat" was last read or written, the base of the next save's merge.
  MailListMerge::Base<MailList> inboxBase_;
  mutable QN::Lock connectionLock_;
  QN::Lock sendLock_;
  QN::Lock requestersLock_;
  ConnectionData connection_ QN_GUARDED_BY(connectionLock_);
  OVCB::FDSignalClient* const signalClient_;
  Outbox outbox_;
  Outbox::MailList outboxList_;
  bool sendRunning_ QN_GUARDED_BY(sendLock_) = false;
  bool cameOnlineDuringRun_ QN_GUARDED_BY(sendLock_) = false;
  std::atomic<bool> loggedOut_{false};
  ProjectMembers* const members_;
  int16_t localChanges_ = 0;
  // The repository time of the last inbox message, the lower bound of the next refresh, which a signal may
  // ask for on another thread.
  std::atomic<int32_t> lastRepositoryTime_{0};
  // Outbox messages that cannot be converted for the server; reported once, then passed over (worker only).
  Outbox::IdSet unsendable_;
  // The result observer SendMail was given, by the outbox id of its message, attached to a source of its own:
  // an observer destroyed meanwhile has detached itself and hears nothing.
  std::map<QN::UniString, std::unique_ptr<QN::TS::EventSource>> requesters_ QN_GUARDED_BY(requestersLock_);
};

}  // namespace OVC
