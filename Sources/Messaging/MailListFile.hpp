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
// frame's bytes are handed on as they are, so that a list that must lose nothing (the outbox) writes them
// back. Reading stops when a frame header cannot be read or its length runs past the end of the file (the
// bytes from there to the end are handed on the same way, as one piece), and after the count.
//
// Writing replaces the file as a whole (IO::AtomicFileWriter): the file holds either the list it had or the
// new one, never a torn mix, also when the process dies in the middle.
//
// Thread rules: any thread. Callers that write one file from several threads serialise the writes.
namespace OVC::MailListFile {

// The file's name in the project's cache folder.
inline constexpr const char* kOutboxName = "Outbox.dat";
inline constexpr const char* kInboxName = "Mails.dat";

// Hands each readable record of `file` to `keep`, and the whole frame of each record it cannot read (and the
// rest of the file where no frame can be found) to `passOver` when one is given, in the file's order. 0 also for a
// missing file or one too short for its count (nothing is read then); otherwise the file library's code when it cannot
// be read.
int32_t Read(const IO::Location& file, const std::function<void(const ClientMail&)>& keep,
             const std::function<void(std::span<const char>)>& passOver = nullptr);
// Replaces `file` with `mails` in their order, then the frames in `passedOver` as they are. 0; the record's
// status when one cannot be written, -7003 for an illegal location or a record that throws, or the file
// library's code; the file is unchanged on any failure.
int32_t Write(const IO::Location& file, const std::vector<const ClientMail*>& mails,
              const std::vector<std::string>& passedOver = {});

// A new message with every field of `mail`, its read flag too (a plain copy of a message is unread).
template <typename Counter>
QN::Ref<ClientMail, Counter> NewFullCopy(const ClientMail& mail) {
  QN::Ref<ClientMail, Counter> copy(new ClientMail(mail));
  if (mail.IsRead()) copy->SetRead();
  return copy;
}

// `folder` with the file name appended.
IO::Location LocationIn(const IO::Location& folder, const char* name);

}  // namespace OVC::MailListFile
