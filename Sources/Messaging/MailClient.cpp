#include "Messaging/MailClient.hpp"

#include <utility>
#include <vector>

#include <OVCB/LogException.hpp>
#include <OVCB/PasswordCoding.hpp>
#include <OVCB/ProjectClients.hpp>
#include <Orvane/Protocol/Message.hpp>
#include <QN/Exceptions.hpp>
#include <QN/Runnable.hpp>
#include <QN/RunnableTask.hpp>
#include <QN/Synchronized.hpp>

#include "Base/MessageLoopExecutor.hpp"
#include "Base/UIUtilities.hpp"
#include "ManagementCore/AsyncTaskExecuting.hpp"
#include "ManagementCore/PostToMessageLoop.hpp"
#include "ManagementCore/UserAsyncTaskExecutingImplementation.hpp"
#include "Messaging/InboxMerge.hpp"
#include "Messaging/MailListFile.hpp"
#include "Messaging/MailListFileLock.hpp"
#include "Messaging/MailListMerge.hpp"

namespace OVC {

std::atomic<MailClient*> MailClient::m_instance{nullptr};
std::atomic<uint64_t> MailClient::clientsMade_{0};

namespace {

namespace Core = Orvane::Server::ManagementTool::Core;

constexpr int16_t kStatusSettingError = 31049;
// How long the log-out may run before the waiting dialog shows.
constexpr uint32_t kWaitDelayMs = 2000;
using Reason = MailClientObserver::RefreshMailListReason;

// The alert of a failed flag update, on the user-interface thread, while a message client lives.
void ShowStatusSettingError() {
  PostToMessageLoop(QN::RunnableTask::FromFunction([] {
    if (MailClient::m_instance.load() != nullptr) LibResAlert(kStatusSettingError);
  }));
}

}  // namespace

// --- Tasks ----------------------------------------------------------------------------------------------------

// Asks the server for the messages from the lower bound on, with the read and completed tables, and hands
// them to the merge on the user-interface thread. Every failure is silent: the next refresh tries again.
class MailClient::RefreshMailsTask : public QN::Runnable {
 public:
  RefreshMailsTask(MailClient* client, int32_t since, Reason::Value reason)
      : client_(client), since_(since), reason_(reason) {}

  void Run() override;

 private:
  MailClient* client_;
  int32_t since_;
  Reason::Value reason_;
};

// The merge, on the user-interface thread, into the client whose worker fetched the messages: a merge left in
// the loop when its client went would otherwise fill the next project's inbox with this one's messages and
// drop that inbox's own.
class MailClient::SynchronizeMailsTask : public QN::Runnable {
 public:
  SynchronizeMailsTask(const MailClient& client, MailList fresh, FlagTable read, FlagTable historical,
                       Reason::Value reason)
      : client_(&client),
        serial_(client.serial_),
        fresh_(std::move(fresh)),
        read_(std::move(read)),
        historical_(std::move(historical)),
        reason_(reason) {}

  void Run() override {
    // The task may be destroyed on the worker that posted it: it keeps no reference the inbox shares, as
    // those count without atomics.
    MailList fresh = std::move(fresh_);
    // Clients are made and destroyed on this thread, so the live one cannot go while it merges.
    MailClient* client = m_instance.load();
    if (client == client_ && client->serial_ == serial_) client->Merge(fresh, read_, historical_, reason_);
  }

 private:
  const MailClient* client_;
  uint64_t serial_;
  MailList fresh_;
  FlagTable read_;
  FlagTable historical_;
  Reason::Value reason_;
};

// Sets the read or the completed flag of messages on the server.
class MailClient::SetMailsFlagTask : public QN::Runnable {
 public:
  enum class Flag { Read, Historical };

  SetMailsFlagTask(MailClient* client, Flag which, const IdList& ids, bool flag)
      : client_(client), which_(which), ids_(ids), flag_(flag) {}

  void Run() override {
    if (client_->IsLogOut()) return;
    try {
      const ConnectionData connection = client_->GetConnectionData();
      QN::Ref<Orvane::Client::OrvaneClient> server = client_->OpenClient(connection, connection.password);
      FlagTable table;
      for (const QN::UniString& id : ids_) table.Put(id, flag_);
      if (which_ == Flag::Read) {
        server->SetMailStatus(connection.sessionId, table);
      } else {
        server->SetMailHistorical(connection.sessionId, table);
      }
    } catch (...) {
      ShowStatusSettingError();
    }
  }

 private:
  MailClient* client_;
  Flag which_;
  IdList ids_;
  bool flag_;
};

void MailClient::RefreshMailsTask::Run() {
  if (m_instance.load() != client_ || client_->IsLogOut()) return;
  try {
    const ConnectionData connection = client_->GetConnectionData();
    const QN::UniString password = OVCB::DecodePassword(client_->signalClient_->GetOrvaneLocation().GetPassword());
    QN::Ref<Orvane::Client::OrvaneClient> server = client_->OpenClient(connection, password);
    QN::PagedArray<Orvane::Protocol::Message, 8> messages;
    server->GetMails(connection.sessionId, since_, messages, /*withBody=*/true);
    MailList fresh;
    for (const Orvane::Protocol::Message& message : messages) {
      try {
        MailRef mail;
        if (message.GetMailHeader().ContainsKey("Version")) {
          mail = MailRef(new ClientMail());
          if (mail->OrvaneMessageConvertTo(message) != 0) continue;
        } else {
          mail = MailRef(new ClientMail(message));
        }
        fresh.Push(mail);
      } catch (const QN::QNException&) {
        // a message that cannot be read is dropped like one whose conversion fails; the others come in
      }
    }
    FlagTable read;
    FlagTable historical;
    server->GetMailStatus(connection.sessionId, read, /*all=*/true);
    server->GetMailHistorical(connection.sessionId, historical, /*all=*/true);
    PostToMessageLoop(QN::RunnableTask(
        new SynchronizeMailsTask(*client_, std::move(fresh), std::move(read), std::move(historical), reason_)));
  } catch (...) {
    // silent: the inbox stays as it is until the next refresh
  }
}

// --- The client -----------------------------------------------------------------------------------------------

bool MailClient::RequireNoLiveClient() {
  if (m_instance.load() != nullptr) QN_THROW(QN::PreconditionException, "Another message client is live.");
  return true;
}

MailClient::MailClient(OVCB::FDSignalClient& signalClient, const OVCB::ProjectConnectionManagerInterface* manager,
                       ProjectMembers* members)
    : MailClientActionResultObserverOverExecutor(&GetMessageLoopExecutor()),
      executor_(std::make_unique<QN::PooledExecutor>(1, 1, 300000)),
      inboxFile_(MailListFile::LocationIn(manager->GetCacheFolderLocation(), MailListFile::kInboxName)),
      connection_{manager->GetHost(),     manager->GetPort(),     manager->GetLoginName(),
                  manager->GetUserName(), manager->GetPassword(), manager->GetSessionId()},
      signalClient_(&signalClient),
      outbox_(this, manager->GetCacheFolderLocation()),
      members_(members) {
  MailClient* none = nullptr;
  if (!m_instance.compare_exchange_strong(none, this)) {
    QN_THROW(QN::PreconditionException, "Another message client is live.");
  }
  // A throw from here on leaves no registration, signal observer or task behind that names this client.
  try {
    inboxReadStatus_ = ReadFromDisc();
    // The first refresh and send run are queued before the signals can queue theirs, so the first refresh is
    // the one that reports what the server holds (reason 1).
    RefreshMails(Reason::FirstOrAfterDelete);
    // What "Outbox.dat" kept from the last session goes out as soon as the presence allows.
    if (!outbox_.GetFirstMail().IsNull()) StartSendTask();
    members_->Attach(*this);
    signalClient_->Attach(*this);
    signalClient_->GetPresenceService().Attach(this);
  } catch (...) {
    StopAndUnregister();
    throw;
  }
}

MailClient::~MailClient() {
  StopAndUnregister();
  WriteToDisc();
}

void MailClient::StopAndUnregister() {
  // Signals and presence changes arrive on the delivery thread: they end before anything here goes.
  signalClient_->GetPresenceService().Detach(this);
  FDSignalClientObserver::DetachFromAllSources();
  members_->Detach(*this);
  try {
    executor_->Cancel();
    executor_->WaitTermination(/*interruptible=*/false);
  } catch (const QN::QNException& e) {
    OVCB::LogException(e);
  }
  MailClient* self = this;
  m_instance.compare_exchange_strong(self, nullptr);
}

bool MailClient::GetMail(const QN::UniString& id, MailRef& mail) const {
  for (const MailRef& candidate : inbox_) {
    if (candidate->GetId() == id) {
      mail = candidate;
      return true;
    }
  }
  mail = MailRef();
  return false;
}

Outbox::MailList& MailClient::GetOutboxMails() {
  outbox_.CopyList(outboxList_);
  return outboxList_;
}

bool MailClient::IsOnline() const { return signalClient_->GetPresenceService().IsOnline(); }

void MailClient::SetPassword(const QN::UniString& password) {
  QN::Synchronized hold(connectionLock_);
  connection_.password = password;
}

MailClient::ConnectionData MailClient::GetConnectionData() const {
  QN::Synchronized hold(connectionLock_);
  return connection_;
}

QN::Ref<Orvane::Client::OrvaneClient> MailClient::OpenClient(const ConnectionData& connection,
                                                             const QN::UniString& password) const {
  QN::Ref<Orvane::Client::OrvaneClient> client = OVCB::CreateOrvaneClientOnOpenedProject(
      signalClient_, connection.host, connection.port, connection.loginName, password);
  if (client.IsNull()) QN_THROW(QN::NullReferenceException, "Null reference.");
  return client;
}

bool MailClient::Queue(QN::Runnable* task) {
  const QN::RunnableTask owned(task);
  if (executor_->IsShutdown() || executor_->IsCanceled()) return false;
  return executor_->Execute(owned);
}

void MailClient::RefreshMails(Reason::Value reason) {
  Queue(new RefreshMailsTask(this, lastRepositoryTime_.load(), reason));
}

void MailClient::PublishLastRepositoryTime() {
  lastRepositoryTime_.store(inbox_.IsEmpty() ? 0 : inbox_[inbox_.GetSize() - 1]->GetRepositoryTime());
}

void MailClient::Merge(MailList& fresh, const FlagTable& read, const FlagTable& historical, Reason::Value reason) {
  InboxMerge::DropMailsHeld(inbox_, fresh);
  const bool added = AddNewMails(fresh, reason);
  IdList toRead;
  IdList toHistorical;
  const bool merged = InboxMerge::MergeServerState(inbox_, read, historical, toRead, toHistorical);
  PublishLastRepositoryTime();
  if (!toRead.IsEmpty()) SetMailsRead(toRead, /*read=*/true);
  if (!toHistorical.IsEmpty()) SetMailsHistorical(toHistorical, /*historical=*/true);
  if (!added && !merged) return;
  WriteToDisc();
  NotifyObserversAboutMailListChanged();
}

bool MailClient::AddNewMails(const MailList& fresh, Reason::Value reason) {
  if (fresh.IsEmpty()) return false;
  InboxMerge::AppendNewMails(fresh, inbox_);
  NotifyObserversAboutNewMailExists(MailClientObserver::MailArrayRef(new MailClientObserver::MailArray(fresh)), reason);
  return true;
}

void MailClient::SetMailReadMessage(ClientMail& mail) {
  if (mail.IsRead()) return;
  mail.SetRead();
  LocalFlagChanged(mail);
}

void MailClient::SetMailHistoricalMessage(ClientMail& mail) {
  if (mail.IsHistorical()) return;
  mail.SetHistorical();
  LocalFlagChanged(mail);
}

void MailClient::LocalFlagChanged(ClientMail& mail) {
  mail.SetModify(/*modify=*/true);
  if (++localChanges_ > 5) {
    WriteToDisc();
    localChanges_ = 0;
  }
  NotifyObserversAboutMailListChanged();
}

void MailClient::SetMailsRead(const IdList& ids, bool read) {
  Queue(new SetMailsFlagTask(this, SetMailsFlagTask::Flag::Read, ids, read));
}

void MailClient::SetMailsHistorical(const IdList& ids, bool historical) {
  Queue(new SetMailsFlagTask(this, SetMailsFlagTask::Flag::Historical, ids, historical));
}

void MailClient::_ProjectMembersChanged(ProjectMembersObserver::VM) {
  IdList leftOpen;
  const MailList mails = inbox_;
  for (const MailRef& mail : mails) {
    if (!mail->IsSent() && !mail->IsHistorical() && mail->GetType() != ClientMail::Type::Normal &&
        !members_->IsMember(mail->GetSender())) {
      leftOpen.Push(mail->GetId());
    }
  }
  if (!leftOpen.IsEmpty()) SetMailsHistorical(leftOpen, /*historical=*/true);
}

// Marks the open messages completed on the server and logs the client out, on the client's worker, behind
// the work queued before it.
class MailClient::LogOutTask : public Core::AsyncTaskExecuting::Task {
 public:
  LogOutTask(MailClient* client, FlagTable open) : client_(client), open_(std::move(open)) {}

 protected:
  bool RunTask() override {
    try {
      const ConnectionData connection = client_->GetConnectionData();
      QN::Ref<Orvane::Client::OrvaneClient> server = client_->OpenClient(connection, connection.password);
      if (!open_.IsEmpty()) server->SetMailHistorical(connection.sessionId, open_);
      client_->loggedOut_.store(true);
      return true;
    } catch (...) {
      return false;
    }
  }

 private:
  MailClient* client_;
  FlagTable open_;
};

void MailClient::SynchronizeLogOut() {
  FlagTable open;
  for (const MailRef& mail : inbox_) {
    if (!mail->IsHistorical()) open.Put(mail->GetId(), true);
  }
  Core::WaitEnd end = Core::WaitEnd::NotCancelled;
  const bool done = Core::GetUserAsyncTaskExecutingImplementation()->ExecuteTask(
      QN::MakeCounted<LogOutTask>(this, std::move(open)), executor_.get(), kWaitDelayMs, &end);
  // A user who gave the wait up knows; the log-out runs on alone.
  if (!done && end != Core::WaitEnd::CancelledByUser) LibResAlert(kStatusSettingError);
}

bool MailClient::_CheckSignalType(FDSignalClientObserver::VM, SignalId signal) { return signal == SignalId::NewMail; }

void MailClient::_SignalReceived(FDSignalClientObserver::VM, SignalId, const QN::UniString&) {
  RefreshMails(Reason::ServerSignal);
}

void MailClient::NotifyObserversAboutMailListChanged() {
  MailClient* client = m_instance.load();
  if (client == nullptr || client->IsLogOut()) return;
  client->QN::TS::EventSource::NotifyObservers<MailClientObserver>(
      [client](MailClientObserver& observer) { observer.MailListChanged(*client); });
}

void MailClient::NotifyObserversAboutNewMailExists(const MailClientObserver::MailArrayRef& mails,
                                                   Reason::Value reason) {
  if (IsLogOut()) return;
  QN::TS::EventSource::NotifyObservers<MailClientObserver>(
      [&](MailClientObserver& observer) { observer.NewMailExists(*this, mails, reason); });
}

int32_t MailClient::ReadFromDisc() {
  MailListFile::ListRead<MailList> onFile;
  const int32_t status = MailListMerge::ReadList<QN::Counter>(inboxFile_, onFile, inboxBase_);
  inbox_ = std::move(onFile.mails);
  PublishLastRepositoryTime();
  return status;
}

int32_t MailClient::WriteToDisc() {
  if (inboxReadStatus_ != 0) return inboxReadStatus_;
  // Another process of the user may have saved the file since this client last read or wrote it: its
  // messages and marks are merged in, under the file's lock, and a file that cannot be read now is kept. So are
  // the records this process cannot read (another release's): the process that wrote them may still hold them.
  const MailListFileLock fileLock(inboxFile_);
  return MailListMerge::SaveMerged<QN::Counter>(inboxFile_, inboxBase_, inbox_);
}

}  // namespace OVC
