#include <memory>
#include <utility>

#include <OVCB/Exceptions.hpp>
#include <Orvane/Protocol/Message.hpp>
#include <QN/Clock.hpp>
#include <QN/Exceptions.hpp>
#include <QN/Runnable.hpp>
#include <QN/RunnableTask.hpp>
#include <QN/Synchronized.hpp>

#include "Base/UIUtilities.hpp"
#include "ManagementCore/PostToMessageLoop.hpp"
#include "Messaging/ErrorMailSendingDialog.hpp"
#include "Messaging/MailClient.hpp"
#include "Messaging/RecordResults.hpp"
#include "ServerAccess/OrvaneInfo.hpp"

namespace OVC {

namespace {

constexpr int16_t kDeletingError = 31041;

// Dialog 32028 on the user-interface thread, unless the user switched it off; the answer is saved at once.
void ShowErrorInMailSending() {
  PostToMessageLoop(QN::RunnableTask::FromFunction([] {
    if (MailClient::m_instance.load() == nullptr) return;
    Orvane::Server::ManagementTool::GUI::OrvaneInfo settings;
    if (!settings.ShowMailSendErrorDialog()) return;
    ErrorMailSendingDialog dialog;
    const bool show = dialog.Invoke() ? !dialog.IsDoNotShowAgainChecked() : true;
    settings.SetShowMailSendErrorDialog(show);
    settings.SaveOrvaneInfo();
  }));
}

}  // namespace

// Hands the outbox to the server one message at a time, oldest first, while the presence is online. A
// message the server refused, or that could not reach it, stays first in the outbox and the run ends; a
// message that cannot be converted for the server is reported once and then passed over.
class MailClient::SendMailTask : public QN::Runnable {
 public:
  explicit SendMailTask(MailClient* client) : client_(client) {}

  void Run() override {
    if (m_instance.load() != client_ || client_->IsLogOut()) return;  // the client is going: the claim stays
    try {
      SendWhileOnline();
      client_->SendTaskFinished();
      // Presence may have come online, or a message may have been added, after this run looked for the last
      // time, while its claim kept them from starting a run of their own: they must not wait for the next.
      if (client_->IsOnline() && !client_->outbox_.GetFirstMail(client_->unsendable_).IsNull()) {
        client_->StartSendTask();
      }
    } catch (const QN::InterruptedException&) {
      // the executor is being cancelled with the client
    } catch (const OVCB::ForcedOfflineStateException&) {
      FinishAfterFailure();
    } catch (const OVCB::IncopatibleServerVersionException&) {
      FinishAfterFailure();
    } catch (...) {
      FinishAfterFailure();
      ShowErrorInMailSending();
    }
  }

 private:
  class Refused : public std::exception {};

  // A failed run waits for the next message or the next change of presence to online; a change that came
  // while this run held the claim would otherwise be lost, so it starts the next run now.
  void FinishAfterFailure() {
    if (client_->SendTaskFinished() == SendRestart::CameOnlineMeanwhile) client_->StartSendTask();
  }

  void SendWhileOnline() {
    Outbox& outbox = client_->outbox_;
    Outbox::MailRef first = outbox.GetFirstMail(client_->unsendable_);
    // Offline, the server is not even asked for a connection: a send while offline fails nothing.
    if (first.IsNull() || !client_->IsOnline()) return;
    const ConnectionData connection = client_->GetConnectionData();
    QN::Ref<Orvane::Client::OrvaneClient> server = client_->OpenClient(connection, connection.password);
    Orvane::Protocol::Message message;
    while (!first.IsNull() && client_->IsOnline()) {
      ClientMail mail;
      mail = *first;
      if (mail.OrvaneMessageConvertFrom(message) != 0) {
        client_->unsendable_.Add(first->GetId());
        ShowErrorInMailSending();
      } else {
        IdList failedRecipients;
        // The server answers false when it could not deliver to everyone. When it names who it missed, the
        // others have the message and a retry could never reach the missed ones: the message has gone, and the
        // observer learns whom it missed. A false that names nobody is a refusal, and the message waits.
        if (!server->SendMail(connection.sessionId, first->GetRecipientsLoginName(), message, failedRecipients) &&
            failedRecipients.IsEmpty()) {
          throw Refused();
        }
        client_->ReportSent(first->GetId(), mail, failedRecipients);
        outbox.RemoveMail(*first);
      }
      first = outbox.GetFirstMail(client_->unsendable_);
    }
  }

  MailClient* client_;
};

class MailClient::DeleteMailsTask : public QN::Runnable {
 public:
  // `observer` hears the result only while it lives: it detaches from the task's source as it goes.
  DeleteMailsTask(MailClient* client, const IdList& ids, MailClientActionResultObserver& observer)
      : client_(client), ids_(ids) {
    requester_.Attach(observer);
  }

  void Run() override {
    if (client_->IsLogOut()) return;
    IdList deleted;
    try {
      const ConnectionData connection = client_->GetConnectionData();
      QN::Ref<Orvane::Client::OrvaneClient> server = client_->OpenClient(connection, connection.password);
      server->DeleteMail(connection.sessionId, ids_, deleted);
      PostToMessageLoop(QN::RunnableTask::FromFunction([] {
        if (MailClient* client = m_instance.load()) client->RefreshMails(Reason::FirstOrAfterDelete);
      }));
    } catch (...) {
      PostToMessageLoop(QN::RunnableTask::FromFunction([] {
        if (m_instance.load() != nullptr) LibResAlert(kDeletingError);
      }));
      Report(deleted, kDamagedRecord);
      return;
    }
    Report(deleted, 0);
  }

 private:
  using Reason = MailClientObserver::RefreshMailListReason;

  void Report(const IdList& deleted, int error) {
    requester_.NotifyObservers<MailClientActionResultObserver>(
        [&](MailClientActionResultObserver& observer) { observer.DeleteMailCompleted(deleted, error); });
  }

  MailClient* client_;
  IdList ids_;
  QN::TS::EventSource requester_;
};

void MailClient::SendMail(const IdList& recipients, ClientMail& mail, MailClientActionResultObserver* observer) {
  if (observer == nullptr) observer = this;
  mail.SetRecipientsLoginName(recipients);
  const ConnectionData connection = GetConnectionData();
  mail.SetSender_(connection.loginName);
  mail.SetSenderFullName_(connection.userName);
  mail.SetSendingTime(static_cast<int32_t>(TIGetTime()));
  {
    // Held across the add, so that a running send cannot report the message before its requester is known.
    QN::Synchronized hold(requestersLock_);
    const QN::UniString outboxId = outbox_.AddMail(mail);
    if (observer != this) {
      auto requester = std::make_unique<QN::TS::EventSource>();
      requester->Attach(*observer);
      requesters_.emplace(outboxId, std::move(requester));
    }
  }
  StartSendTask();
}

void MailClient::ReportSent(const QN::UniString& outboxId, const ClientMail& mail, const IdList& failedRecipients) {
  std::unique_ptr<QN::TS::EventSource> requester;
  {
    QN::Synchronized hold(requestersLock_);
    auto found = requesters_.find(outboxId);
    if (found != requesters_.end()) {
      requester = std::move(found->second);
      requesters_.erase(found);
    }
  }
  if (requester == nullptr) {
    SendMailCompleted(mail, failedRecipients, 0);
    return;
  }
  requester->NotifyObservers<MailClientActionResultObserver>(
      [&](MailClientActionResultObserver& observer) { observer.SendMailCompleted(mail, failedRecipients, 0); });
}

void MailClient::_ServiceStateChanged(PresenceServiceObserver::VM, int32_t state) {
  if (state != OVCB::PresenceService::Online) return;
  if (ProcessSendTask(Claimant::PresenceOnline)) Queue(new SendMailTask(this));
}

void MailClient::StartSendTask() {
  // One send task at most: a running one finds the new message itself.
  if (ProcessSendTask(Claimant::NewMessage)) Queue(new SendMailTask(this));
}

bool MailClient::ProcessSendTask(Claimant claimant) {
  QN::Synchronized hold(sendLock_);
  if (sendRunning_) {
    if (claimant == Claimant::PresenceOnline) cameOnlineDuringRun_ = true;
    return false;
  }
  sendRunning_ = true;
  return true;
}

MailClient::SendRestart MailClient::SendTaskFinished() {
  QN::Synchronized hold(sendLock_);
  sendRunning_ = false;
  return std::exchange(cameOnlineDuringRun_, false) ? SendRestart::CameOnlineMeanwhile : SendRestart::None;
}

void MailClient::DeleteMails(const IdList& ids, MailClientActionResultObserver* observer) {
  Queue(new DeleteMailsTask(this, ids, observer != nullptr ? *observer : *this));
}

}  // namespace OVC
