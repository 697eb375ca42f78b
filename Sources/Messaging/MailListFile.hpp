#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include <IO/Location.hpp>
#include <QN/Ref.hpp>

#include "Messaging/ClientMail.hpp"

// The message list files of a project's cache folder, the outbox's "Outbox.dat" and the inbox's "Mails.dat":
// a count (unsigned 32-bit), then that many message disk records (versioned frames of class "Mail" 1.0).
// Anything after the last record is ignored.
//
// Reading keeps every record it can read. A record that fails to read (a damaged one, or one this process
// cannot interpret: another major version, an action kind not registered here) is passed over and reading
// goes on at the end of its frame, which the frame's length gives, so one such record costs no other. Its
// frame's bytes are handed on as they are, so that the saves of both lists write them back (another release
// with the project open may hold that message). Reading stops when a frame header cannot be read or its
// length runs past the end of the file (the bytes from there to the end are handed on the same way, as one
// piece), and after the count.
//
// Writing replaces the file as a whole (IO::AtomicFileWriter): the file holds either the list it had or the
// new one, never a torn mix, also when the process dies in the middle.
//
// Several processes of the user that opened one project keep the same files. Their owners (Outbox,
// MailClient) save under the file's inter-process lock (MailListFileLock) and merge what the file holds then
// with their own list (MailListMerge) before they write; these functions only read and write.
//
// Thread rules: any thread. Callers that write one file from several threads serialise the writes.
namespace OVC::MailListFile {

// The file's name in the project's cache folder.
inline constexpr const char* kOutboxName = "Outbox.dat";
inline constexpr const char* kInboxName = "Mails.dat";

// How much of the list a file holds a read handed on. Part of it when the file is missing or too short for its
// count, or a record it counts could not be read (a damaged one, one this process cannot interpret, one after
// a frame that cannot be found): a message such a read lacks may be in the file or lost to damage, not taken
// out by whoever saved the file, so a merge must not take its absence for a removal.
enum class Found { WholeList, PartOfList };

// Hands each readable record of `file` to `keep`, and the whole frame of each record it cannot read (and the
// rest of the file where no frame can be found) to `passOver` when one is given, in the file's order. 0 also for a
// missing file or one too short for its count (nothing is read then); otherwise the file library's code when it cannot
// be read.
int32_t Read(const IO::Location& file, const std::function<void(const ClientMail&)>& keep,
             const std::function<void(std::span<const char>)>& passOver = nullptr);
// As above, and tells in `found` how much of the file's list was handed to `keep` (PartOfList when it fails).
int32_t Read(const IO::Location& file, const std::function<void(const ClientMail&)>& keep, Found& found,
             const std::function<void(std::span<const char>)>& passOver = nullptr);
// As above, but hands each record's frame to `record`, which reads it (ReadRecord) where it keeps it and tells
// whether it could; the frames it could not read go to `passOver`.
int32_t ReadFrames(const IO::Location& file, const std::function<bool(std::span<const char>)>& record, Found& found,
                   const std::function<void(std::span<const char>)>& passOver = nullptr);
// As above, over the bytes of a file loaded before (Load).
void ReadFrames(std::span<const char> content, const std::function<bool(std::span<const char>)>& record, Found& found,
                const std::function<void(std::span<const char>)>& passOver = nullptr);
// Puts the bytes of `file` into `content`, undecoded: 0, also for a missing file (`content` is empty then);
// otherwise the file library's code.
int32_t Load(const IO::Location& file, std::string& content);
// Tells in `holds` whether `file` holds exactly the bytes `content`, read a block at a time against it (no copy
// of the file is made, and the read stops at the first difference): 0, also for a missing file (which holds
// nothing); otherwise the file library's code.
int32_t Holds(const IO::Location& file, std::span<const char> content, bool& holds);
// Reads the record in `frame` into `mail`, which is new: whether it could (a damaged record, or one this process
// cannot interpret, cannot be read).
bool ReadRecord(std::span<const char> frame, ClientMail& mail);
// Replaces `file` with `mails` in their order, then the frames in `passedOver` as they are. 0; the record's
// status when one cannot be written, -7003 for an illegal location or a record that throws, or the file
// library's code; the file is unchanged on any failure.
int32_t Write(const IO::Location& file, const std::vector<const ClientMail*>& mails,
              const std::vector<std::string>& passedOver = {});
// As above, with no frames passed over, and puts the bytes written into `written` (emptied first, and again
// after a failure).
int32_t Write(const IO::Location& file, const std::vector<const ClientMail*>& mails, std::string& written);

// A new message with every field of `mail`, its read flag too (a plain copy of a message is unread).
template <typename Counter>
QN::Ref<ClientMail, Counter> NewFullCopy(const ClientMail& mail) {
  QN::Ref<ClientMail, Counter> copy(new ClientMail(mail));
  if (mail.IsRead()) copy->SetRead();
  return copy;
}

// One read of a list file as a save that merges it with its own list needs it: a new message for each readable
// record (read where it is kept: a read message is not copied), how much of the file's list they are, and the
// frames passed over, which the save writes back.
template <typename List>
struct ListRead {
  List mails;
  Found found = Found::PartOfList;
  std::vector<std::string> passedOver;
};

// Reads the bytes of a file loaded before (Load) into `read`, which is empty.
template <typename Counter, typename List>
void ReadList(std::span<const char> content, ListRead<List>& read) {
  const auto record = [&read](std::span<const char> frame) {
    QN::Ref<ClientMail, Counter> mail(new ClientMail());
    if (!ReadRecord(frame, *mail)) return false;
    read.mails.Push(mail);
    return true;
  };
  ReadFrames(content, record, read.found,
             [&read](std::span<const char> frame) { read.passedOver.emplace_back(frame.begin(), frame.end()); });
}

// Reads `file` into `read`, which is empty: Read's status.
template <typename Counter, typename List>
int32_t ReadList(const IO::Location& file, ListRead<List>& read) {
  std::string content;
  const int32_t status = Load(file, content);
  if (status == 0) ReadList<Counter>(content, read);
  return status;
}

// The messages of a list of references, in its order, as Write takes them.
template <typename List>
std::vector<const ClientMail*> Pointers(const List& mails) {
  std::vector<const ClientMail*> pointers;
  for (const auto& mail : mails) pointers.push_back(mail.Get());
  return pointers;
}

// `folder` with the file name appended.
IO::Location LocationIn(const IO::Location& folder, const char* name);

}  // namespace OVC::MailListFile
