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
#include "Messaging/MailListMerge.hpp"

namespace OVC {

class MailClient;

// The messages the user of an opened project sent that have not reached the server yet, oldest first, kept
// in "Outbox.dat" of the project's cache folder (Messaging/MailListFile.hpp). The message client owns one;
// it adds each new message, and its send task takes them out one by one as the server accepts them.
//
// Every change is saved at once, so the file always holds a list the outbox had: a crash loses no unsent
// message. Each change is announced to the attached OutboxObserver objects on the user-interface thread (a
// task handed to the low-priority message loop; dropped while the loop cannot take it, and then the next change
// tells them).
//
// Other processes of the user that opened the same project keep the same file. Each save holds the file's
// inter-process lock (MailListFileLock, taken before the outbox lock), reads the file again and merges it by
// message id with the list (Messaging/MailListMerge.hpp) against the file as this outbox last read or wrote
// it: messages another process added since are kept, and come into the list; those it removed (sent,
// deleted) leave the list too; those this outbox added are written after the file's, those it removed are
// left out; a completed mark made in either stays. So no process replaces what another saved, and a message
// that left the file does not come back from memory. A read that finds only part of the file (missing, cut
// short, a record it cannot read) takes nothing the file lacks for a removal: damage to the file costs none of
// the list's messages. ReadFromDisc merges the same way without writing.
//
// A file that exists but cannot be read may hold unsent messages the list lacks: it is never replaced until a
// read succeeds. Each save is refused while the read fails and reports the read's failure; the first save
// after the first good read puts the file's messages before those added meanwhile.
//
// A stored message this process cannot read (one with an action kind the host did not register this time,
// or of a later release's version) is not in the list, but each save writes it back as the save's read found
// it, after the list: it stays unsent, never lost, until a process that can read it sends it. So do the bytes
// after a frame that cannot be found (a damaged header), as one piece, for whoever recovers the file by hand.
//
// The stored messages are never changed in place: a change replaces the entry with a changed copy, so a
// message the send task holds stays as it was taken.
//
// One outbox is live per process: it is what the change notification reaches.
//
// Thread rules: any thread. Construct and destroy it on the user-interface thread; observers are told there.
// A change or save may wait for another process's save of the file, within MailListFileLock's bound.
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

  // Loads "Outbox.dat" and merges it with the list's changes since this outbox last read or wrote it (a list
  // not yet saved keeps them): 0 (also for a missing file), or the file library's code, and the list stays as
  // it was then. The first read that succeeds keeps the messages added before it, after the file's.
  int32_t ReadFromDisc() QN_EXCLUDES(lock_);
  // Saves "Outbox.dat" under its inter-process lock, merged with the file as it is then: 0, or the failure of
  // that read, or MailListFile::Write's failure; the file is unchanged then (the list holds the merge).
  int32_t WriteToDisc() QN_EXCLUDES(lock_);

  const IO::Location& GetFileLocation() const { return file_; }
  MailClient* GetOwner() const { return owner_; }

 private:
  class OutboxChangedNotificationTask;

  // ReadFromDisc and WriteToDisc under the outbox lock; SaveLocked's callers hold the file's lock too.
  int32_t ReadLocked() QN_REQUIRES(lock_);
  int32_t SaveLocked() QN_REQUIRES(lock_);
  // Posts the change notification. Called after the lock is released.
  static void AnnounceChange();

  static std::atomic<Outbox*> m_instance;

  MailClient* const owner_;
  const IO::Location file_;
  mutable QN::Lock lock_;
  MailList mails_ QN_GUARDED_BY(lock_);
  // The ids of "Outbox.dat" as this outbox last read or wrote it, the base of the next merge; empty until a
  // read succeeds.
  MailListMerge::IdCounts base_ QN_GUARDED_BY(lock_);
  // The frames of the messages the last good read could not interpret, and the file's rest after a frame
  // that could not be found, written back by the save that follows the read.
  std::vector<std::string> passedOver_ QN_GUARDED_BY(lock_);
};

}  // namespace OVC
