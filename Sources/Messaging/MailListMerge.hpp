#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include <IO/Location.hpp>
#include <QN/Hashable.hpp>
#include <QN/Ref.hpp>
#include <QN/UniString.hpp>

#include "Messaging/ClientMail.hpp"
#include "Messaging/MailListFile.hpp"

// The merge by message id of a message list file ("Outbox.dat", "Mails.dat") that another process of the user
// may have saved since this process last read or wrote it, with this process's list. The base counts the ids
// as they stood at that read or write; against it the merge tells what each side changed since:
//
// - A message the file gained (another process added it) is kept; one this process's list gained is added
//   after the file's messages; one both gained (the same message from the server) is kept once.
// - A message this process's list lost (sent, deleted) is left out, and so is one the file lost: a message
//   another process removed does not come back from this process's memory.
// - A message both hold is taken as this process holds it, with the read and completed marks of the file's
//   copy when that has a mark this process's copy lacks (and then the file's modified flag too: the server may
//   not have heard of that mark yet). Marks are only ever set, so a mark made in either process survives.
//
// An id that a list holds more than once (an older file may) is counted: a removal takes the first messages of
// that id, as the outbox's own removals do, and the messages gained are the last ones.
//
// When the read of the file found only part of its list (MailListFile::Found: the file is missing, too short, or
// holds records that could not be read), what it lacks is not taken for another process's removal: this
// process's messages stay, so damage to the file never costs a message this process holds.
//
// Every step takes time in proportion to the two lists together (one look-up of each message's id).
//
// A save (SaveMerged) first reads the file's bytes alone. When they are the very bytes this process last read
// or wrote, and those held exactly this process's list of then (Base::content), nobody saved the file since:
// the merge would give this process's list as it is now, so the save writes it without decoding the file.
// Only the content decides that, never the file's time, size or inode: another process's save of the same
// size within the file system's time resolution, or a new file that reused the inode, would look unchanged.
//
// Thread rules: any thread (functions of their arguments and, for SaveMerged, of the file; the callers of
// SaveMerged hold the file's MailListFileLock and serialise their own saves).
namespace OVC::MailListMerge {

// How many messages of each id a list holds.
using IdCounts = std::unordered_map<QN::UniString, size_t, QN::Hash>;

// The base of the next save of one list file, as this process last read or wrote the file.
template <typename List>
struct Base {
  // The list read or written. Its ids are the base; they are counted only when a save merges.
  List mails;
  // The file's bytes then, when they held exactly that list, every message one of this process's and no record
  // passed over; empty otherwise (a file that holds a list is never empty).
  std::string content;
};

// One message of the merged list, by its place in the file's list and in this process's list; in both when
// the two are copies of one message.
struct Entry {
  static constexpr size_t kNone = SIZE_MAX;
  size_t onFile = kNone;
  size_t ours = kNone;
};

// The counts of a list of messages or of references.
template <typename List>
IdCounts CountIds(const List& mails) {
  IdCounts counts;
  for (const auto& mail : mails) ++counts[mail->GetId()];
  return counts;
}

// The merged list, in order: the file's messages that stay, then the messages this process's list gained.
std::vector<Entry> Merge(const std::vector<const ClientMail*>& onFile, MailListFile::Found found, const IdCounts& base,
                         const std::vector<const ClientMail*>& ours);

// Whether `onFile` has a read or completed mark that `ours` lacks.
bool HasMarkOursLacks(const ClientMail& ours, const ClientMail& onFile);
// Gives `mail` the read and completed marks of `onFile`, and its modified flag.
void TakeMarks(ClientMail& mail, const ClientMail& onFile);

// The merged list of `onFile` and `ours` (Merge) in the callers' own references: this process's message where
// it holds one (a new message with the file's marks added where those are more, since a message another thread
// may hold is never changed), the file's otherwise.
template <typename Counter, typename List>
List MergeLists(const List& onFile, MailListFile::Found found, const IdCounts& base, const List& ours) {
  List merged;
  for (const Entry& entry : Merge(MailListFile::Pointers(onFile), found, base, MailListFile::Pointers(ours))) {
    if (entry.ours == Entry::kNone) {
      merged.Push(onFile[entry.onFile]);
    } else if (entry.onFile == Entry::kNone || !HasMarkOursLacks(*ours[entry.ours], *onFile[entry.onFile])) {
      merged.Push(ours[entry.ours]);
    } else {
      QN::Ref<ClientMail, Counter> marked = MailListFile::NewFullCopy<Counter>(*ours[entry.ours]);
      TakeMarks(*marked, *onFile[entry.onFile]);
      merged.Push(marked);
    }
  }
  return merged;
}

// Whether `a` and `b` hold the same messages (not copies) in the same order.
template <typename List>
bool SameMessages(const List& a, const List& b) {
  if (a.GetSize() != b.GetSize()) return false;
  for (size_t i = 0; i < a.GetSize(); ++i) {
    if (a[i].Get() != b[i].Get()) return false;
  }
  return true;
}

// Reads `file` into `read`, which is empty, and on success makes `base` the base of the list read, with the file's
// bytes when they hold exactly that list: 0, or the file library's code, `base` as it was.
template <typename Counter, typename List>
int32_t ReadList(const IO::Location& file, MailListFile::ListRead<List>& read, Base<List>& base) {
  std::string content;
  const int32_t status = MailListFile::Load(file, content);
  if (status != 0) return status;
  MailListFile::ReadList<Counter>(std::span<const char>(content), read);
  base.mails = read.mails;
  base.content.clear();
  if (read.found == MailListFile::Found::WholeList && read.passedOver.empty()) base.content = std::move(content);
  return 0;
}

// Replaces `file` with `ours`, this process's list, and on success makes `base` the base of it, with the bytes
// written (into the buffer of the bytes kept before, which the caller no longer needs): MailListFile::Write's
// status. After a failure the file is as it was and no bytes are kept: the next save decodes the file.
template <typename List>
int32_t WriteOurs(const IO::Location& file, const List& ours, Base<List>& base) {
  const int32_t written = MailListFile::Write(file, MailListFile::Pointers(ours), base.content);
  if (written == 0) base.mails = ours;
  return written;
}

// Saves `ours`, a list that keeps to its own messages (the inbox: it only removes messages and appends new ones,
// and a message's read and completed marks, once set, stay), to `file` merged with the list the file holds now,
// read again and merged against `base`; the records the read could not interpret are written back after it. A
// file that still holds the bytes of `base` is not decoded: `ours` is written as it is. 0, and `base` then is
// that of `ours`; or the failure of the read or of the write, the file and the list of `base` as they were.
// REQUIRES: the caller holds the file's MailListFileLock.
template <typename Counter, typename List>
int32_t SaveMerged(const IO::Location& file, Base<List>& base, const List& ours) {
  if (!base.content.empty()) {
    bool unchanged = false;
    const int32_t status = MailListFile::Holds(file, base.content, unchanged);
    if (status != 0) return status;
    if (unchanged) return WriteOurs(file, ours, base);
  }
  std::string content;
  const int32_t status = MailListFile::Load(file, content);
  if (status != 0) return status;
  MailListFile::ListRead<List> onFile;
  MailListFile::ReadList<Counter>(std::span<const char>(content), onFile);
  const List merged = MergeLists<Counter>(onFile.mails, onFile.found, CountIds(base.mails), ours);
  if (onFile.passedOver.empty() && SameMessages(merged, ours)) return WriteOurs(file, ours, base);
  // The file keeps something of another process's (a message, a mark, a record this process cannot read).
  base.content.clear();
  const int32_t written = MailListFile::Write(file, MailListFile::Pointers(merged), onFile.passedOver);
  if (written == 0) base.mails = ours;
  return written;
}

}  // namespace OVC::MailListMerge
