#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include <IO/Location.hpp>
#include <QN/Array.hpp>
#include <QN/HashTable.hpp>
#include <QN/Lock.hpp>
#include <QN/Ref.hpp>
#include <QN/TS/EventSource.hpp>
#include <QN/ThreadAnnotations.hpp>
#include <QN/UniString.hpp>

#include "Messaging/ClientMail.hpp"

namespace OVC {

class MailClient;

// The messages the user of an opened project sent that have not reached the server yet, oldest first, kept
// in "Outbox.dat" of the project's cache folder (Messaging/MailListFile.hpp). The message client owns one;
// it adds each new message, and its send task takes them out one by one as the server accepts them.
//
// Every change is saved at once, while the outbox lock is held, so the file always holds a list the outbox
// had: a crash loses no unsent message. Each change is announced to the attached OutboxObserver objects on
// the user-interface thread (a task handed to the low-priority message loop; dropped while the loop cannot
// take it, and then the next change tells them).
//
// A file that exists but could not be read when the outbox was built may hold unsent messages the list
// lacks: it is never replaced until a read succeeds. Each save reads it again first and, once that succeeds,
// puts the file's messages before those added meanwhile; while it still fails, the save is refused and
// reports the read's failure.
//
// A stored message this process cannot read (one with an action kind the host did not register this time,
// or of a later release's version) is not in the list, but each save writes it back as it was read, after
// the list: it stays unsent, never lost, until a process that can read it sends it. So do the bytes after a
// frame that cannot be found (a damaged header), as one piece, for whoever recovers the file by hand.
//
// The stored messages are never changed in place: a change replaces the entry with a changed copy, so a
// message the send task holds stays as it was taken.
//
// One outbox is live per process: it is what the change notification reaches.
//
// Thread rules: any thread. Construct and destroy it on the user-interface thread; observers are told there.
class Outbox : public QN::TS::EventSource {
 public:
  using MailRef = QN::Ref<ClientMail, QN::AtomicCounter>;
  using MailList = QN::PagedArray<MailRef, 8>;
  using IdList = QN::PagedArray<QN::UniString, 8>;
  using IdSet = QN::HashSet<QN::UniString>;

  // Reads "Outbox.dat" of `cacheFolder`. Throws QN::PreconditionException while another outbox is live.
  Outbox(MailClient* owner, const IO::Location& cacheFolder);
  // Saves (a file that still cannot be read is kept as it is) and empties the outbox.
  ~Outbox() override;
  Outbox(const Outbox&) = delete;
  Outbox& operator=(const Outbox&) = delete;

  // Stores a copy of `mail` at the end: unread, not sent, out, a new id, and that id as thread root when the
  // message has none. `mail` keeps its own id. Returns the copy's id.
  QN::UniString AddMail(const ClientMail& mail) QN_EXCLUDES(lock_);
  // The oldest message whose id is not in `passOver`; empty when there is none.
  MailRef GetFirstMail(const IdSet& passOver = IdSet()) const QN_EXCLUDES(lock_);
  // Removes the first message with the id of `mail` (it may have been deleted meanwhile).
  void RemoveMail(const ClientMail& mail) QN_EXCLUDES(lock_);
  // For each id in order, removes the first message that bears it; ids that match nothing are passed over.
  void DeleteMails(const IdList& ids) QN_EXCLUDES(lock_);
  // Marks every message whose id is listed historical.
  void SetMailsHistorical(const IdList& ids) QN_EXCLUDES(lock_);
  // Replaces `list` with the messages now in the outbox.
  void CopyList(MailList& list) const QN_EXCLUDES(lock_);

  // Loads "Outbox.dat", replacing the list: 0 (also for a missing file), or the file library's code, and the
  // list stays as it was then. The first read that succeeds keeps the messages added before it, after the
  // file's.
  int32_t ReadFromDisc() QN_EXCLUDES(lock_);
  // Saves "Outbox.dat": 0, or MailListFile::Write's failure, or, while the file has never been read, the
  // failure of the read that comes first; the file is unchanged then.
  int32_t WriteToDisc() QN_EXCLUDES(lock_);

  const IO::Location& GetFileLocation() const { return file_; }
  MailClient* GetOwner() const { return owner_; }

 private:
  class OutboxChangedNotificationTask;

  int32_t ReadLocked() QN_REQUIRES(lock_);
  int32_t SaveLocked() QN_REQUIRES(lock_);
  // Posts the change notification. Called after the lock is released.
  static void AnnounceChange();

  static std::atomic<Outbox*> m_instance;

  MailClient* const owner_;
  const IO::Location file_;
  mutable QN::Lock lock_;
  MailList mails_ QN_GUARDED_BY(lock_);
  // Whether a read of "Outbox.dat" has succeeded (a missing file counts as read): until then the file may
  // hold messages the list lacks, and no save replaces it.
  bool fileRead_ QN_GUARDED_BY(lock_) = false;
  // The frames of the messages the last good read could not interpret, and the file's rest after a frame
  // that could not be found, written back by every save.
  std::vector<std::string> passedOver_ QN_GUARDED_BY(lock_);
};

}  // namespace OVC
