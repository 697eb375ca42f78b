/*
 * Keeps the unsent messages in memory and in step with a file that other processes write too. A
 * change takes the file's lock, then the outbox lock, edits mails_ and calls SaveLocked, which
 * merges the file in through ReadLocked before it writes. base_ holds the ids last seen in the
 * file, by which the merge tells an addition from a removal. Once both locks are released,
 * AnnounceChange posts a task that finds the outbox through m_instance.
 */
#include "Messaging/Outbox.hpp"

#include <utility>
#include <vector>

#include <QN/Exceptions.hpp>
#include <QN/Guid.hpp>
#include <QN/Runnable.hpp>
#include <QN/RunnableTask.hpp>
#include <QN/Synchronized.hpp>

#include "ManagementCore/PostToMessageLoop.hpp"
#include "Messaging/MailListFile.hpp"
#include "Messaging/MailListFileLock.hpp"
#include "Messaging/MailListMerge.hpp"
#include "Messaging/OutboxObserver.hpp"

namespace OVC {

std::atomic<Outbox*> Outbox::m_instance{nullptr};

// Tells the observers of the live outbox that it changed; does nothing once it is gone.
class Outbox::OutboxChangedNotificationTask : public QN::Runnable {
 public:
  void Run() override {
    // Looked up when the task runs, not when it was posted, so the task holds no pointer to an
    // outbox that may have been destroyed meanwhile.
    Outbox* outbox = m_instance.load();
    if (outbox == nullptr) return;
    outbox->NotifyObservers<OutboxObserver>([](OutboxObserver& observer) { observer.OutboxChanged(); });
  }
};

namespace {

Outbox::MailRef FullCopy(const ClientMail& mail) { return MailListFile::NewFullCopy<QN::AtomicCounter>(mail); }

}  // namespace

Outbox::Outbox(MailClient* owner, const IO::Location& cacheFolder)
    : owner_(owner), file_(MailListFile::LocationIn(cacheFolder, MailListFile::kOutboxName)) {
  Outbox* expected = nullptr;
  // Succeeds only while no outbox is registered. When it fails the constructor throws, so this
  // object's destructor does not run and the live outbox stays registered.
  if (!m_instance.compare_exchange_strong(expected, this)) {
    QN_THROW(QN::PreconditionException, "Another outbox is live.");
  }
  ReadFromDisc();
}

Outbox::~Outbox() {
  Outbox* self = this;
  m_instance.compare_exchange_strong(self, nullptr);
  const MailListFileLock fileLock(file_);
  QN::Synchronized hold(lock_);
  SaveLocked();
  mails_.Clear();
}

QN::UniString Outbox::AddMail(const ClientMail& mail) {
  QN::UniString id;
  {
    const MailListFileLock fileLock(file_);
    QN::Synchronized hold(lock_);
    // A plain copy: a message read here and sent on reaches its recipients unread.
    MailRef copy(new ClientMail(mail));
    copy->SetSent(/*sent=*/false);
    copy->SetOut(/*out=*/true);
    copy->SetId(QN::Guid::Generate().ToUniString());
    // Needs the new id set just above: a message that starts a thread becomes its own root.
    if (copy->GetParentMailId().IsEmpty()) copy->SetParentMailId(copy->GetId());
    id = copy->GetId();
    mails_.Push(copy);
    SaveLocked();
  }
  AnnounceChange();
  return id;
}

Outbox::MailRef Outbox::GetFirstMail(const IdSet& passOver) const {
  QN::Synchronized hold(lock_);
  for (const MailRef& mail : mails_) {
    if (!passOver.Contains(mail->GetId())) return mail;
  }
  return MailRef();
}

void Outbox::RemoveMail(const ClientMail& mail) { DeleteMails(IdList{mail.GetId()}); }

void Outbox::DeleteMails(const IdList& ids) {
  {
    const MailListFileLock fileLock(file_);
    QN::Synchronized hold(lock_);
    for (const QN::UniString& id : ids) {
      for (size_t i = 0; i < mails_.GetSize(); ++i) {
        if (mails_[i]->GetId() == id) {
          // The break limits each listed id to one removal: from A, B, A the ids {A} leave B, A.
          mails_.Delete(i);
          break;
        }
      }
    }
    SaveLocked();
  }
  AnnounceChange();
}

void Outbox::SetMailsHistorical(const IdList& ids) {
  {
    const MailListFileLock fileLock(file_);
    QN::Synchronized hold(lock_);
    for (MailRef& mail : mails_) {
      if (!ids.Contains(mail->GetId()) || mail->IsHistorical()) continue;
      MailRef changed = FullCopy(*mail);  // the send task may hold the old one
      changed->SetHistorical();
      // The copy takes the same place, so the sending order stays.
      mail = changed;
    }
    SaveLocked();
  }
  AnnounceChange();
}

void Outbox::CopyList(MailList& list) const {
  QN::Synchronized hold(lock_);
  list = mails_;
}

int32_t Outbox::ReadFromDisc() {
  QN::Synchronized hold(lock_);
  return ReadLocked();
}

int32_t Outbox::WriteToDisc() {
  const MailListFileLock fileLock(file_);
  QN::Synchronized hold(lock_);
  return SaveLocked();
}

int32_t Outbox::ReadLocked() {
  MailListFile::ListRead<MailList> onFile;
  const int32_t status = MailListFile::ReadList<QN::AtomicCounter>(file_, onFile);
  // Leaves before any member is touched, so the list, the base and the passed-over frames still
  // belong together.
  if (status != 0) return status;
  mails_ = MailListMerge::MergeLists<QN::AtomicCounter>(onFile.mails, onFile.found, base_, mails_);
  // Counts the file's ids, not the merged list's. With A, B in the file and C added here, the base
  // is A, B, and C still counts as an addition until a write succeeds.
  base_ = MailListMerge::CountIds(onFile.mails);
  passedOver_ = std::move(onFile.passedOver);
  return 0;
}

int32_t Outbox::SaveLocked() {
  // What another process saved since this outbox last read or wrote the file is merged in first; a file that
  // cannot be read may hold unsent messages the list lacks, and is kept.
  const int32_t status = ReadLocked();
  if (status != 0) return status;
  const int32_t written = MailListFile::Write(file_, MailListFile::Pointers(mails_), passedOver_);
  // After a failed write the base must keep describing the file as read; otherwise the next merge
  // would take unsaved additions for messages another process removed.
  if (written == 0) base_ = MailListMerge::CountIds(mails_);
  return written;
}

void Outbox::AnnounceChange() { PostToMessageLoop(QN::RunnableTask(new OutboxChangedNotificationTask())); }

}  // namespace OVC
