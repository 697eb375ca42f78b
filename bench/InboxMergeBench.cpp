// The message client's merge of a refresh into inboxes of 1,000 and 10,000 messages: 1,000 new messages (and
// the newest one held, which a refresh returns again) with the server's read and completed tables over every
// message, then "Mails.dat" saved as the merge saves it (under the file's lock, the file as the client last
// wrote it read again and merged by id with the inbox); beside writing the same "Mails.dat" alone.

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <IO/Location.hpp>
#include <QN/NamedSemaphore.hpp>
#include <QN/ScopeExit.hpp>

#include "Messaging/ClientMail.hpp"
#include "Messaging/InboxMerge.hpp"
#include "Messaging/MailClient.hpp"
#include "Messaging/MailListFile.hpp"
#include "Messaging/MailListFileLock.hpp"
#include "Messaging/MailListMerge.hpp"

namespace {

using OVC::MailClient;

constexpr int kNewMessages = 1000;

struct InboxFile {
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("ovc-inbox-bench-" + std::to_string(::getpid()));
  IO::Location file;

  InboxFile() {
    std::filesystem::create_directories(folder);
    file = OVC::MailListFile::LocationIn(IO::LocationFromPath(QN::UniString(folder.string())),
                                         OVC::MailListFile::kInboxName);
  }
  ~InboxFile() { std::filesystem::remove_all(folder); }
};

const InboxFile& Inbox() {
  static InboxFile file;
  return file;
}

const IO::Location& File() { return Inbox().file; }

// Message `number`: a plain message from ben to anna with a few lines of text.
MailClient::MailRef Message(int number) {
  MailClient::MailRef mail(new OVC::ClientMail());
  mail->SetId(QN::UniString::Printf("5f0c3a1e-8d2b-4c7a-9e61-%012d", number));
  mail->SetType(OVC::ClientMail::Type::Normal);
  mail->SetSender_("ben");
  mail->SetSenderFullName_("Ben Holt");
  mail->SetRecipientsLoginName({"anna"});
  mail->SetRecipientsFullName("Anna Berg");
  mail->SetSendingTime(1'700'000'000 + number);
  mail->SetBodyText(QN::UniString::Printf(
      "Message %d: the stair core drawings are updated; please check the landings on levels 3 to 7 before "
      "Friday's release and mark the clashes you find.",
      number));
  return mail;
}

// One merge's input: the inbox as the client held it, the refresh's messages and the server's tables, which
// list every message (the held ones read and most of them completed, the new ones unread).
struct MergeInput {
  MailClient::MailList inbox;
  MailClient::MailList fresh;
  MailClient::FlagTable read;
  MailClient::FlagTable historical;

  explicit MergeInput(int held) {
    for (int i = 0; i < held; ++i) {
      inbox.Push(Message(i));
      read.Put(inbox.GetLast()->GetId(), true);
      historical.Put(inbox.GetLast()->GetId(), i % 10 != 0);
    }
    if (held > 0) fresh.Push(Message(held - 1));
    for (int i = held; i < held + kNewMessages; ++i) {
      fresh.Push(Message(i));
      read.Put(fresh.GetLast()->GetId(), false);
      historical.Put(fresh.GetLast()->GetId(), false);
    }
  }
};

int32_t WriteInbox(const MailClient::MailList& inbox) {
  std::vector<const OVC::ClientMail*> mails;
  for (const MailClient::MailRef& mail : inbox) mails.push_back(mail.Get());
  return OVC::MailListFile::Write(File(), mails);
}

// The message client's save: "Mails.dat" read again under its lock and merged with the inbox against `base`,
// the inbox when the client last wrote it.
int32_t SaveInbox(OVC::MailListMerge::Base<MailClient::MailList>& base, const MailClient::MailList& inbox) {
  const OVC::MailListFileLock fileLock(File());
  return OVC::MailListMerge::SaveMerged<QN::Counter>(File(), base, inbox);
}

// The merge's steps on the lists, as the message client runs them.
void MergeLists(MergeInput& input) {
  MailClient::IdList toRead;
  MailClient::IdList toHistorical;
  OVC::InboxMerge::DropMailsHeld(input.inbox, input.fresh);
  OVC::InboxMerge::AppendNewMails(input.fresh, input.inbox);
  OVC::InboxMerge::MergeServerState(input.inbox, input.read, input.historical, toRead, toHistorical);
}

void SetFileCounter(benchmark::State& state) {
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(IO::LocationToPath(File()).ToUtf8()));
}

// Each iteration starts from the same state, made (and the last one's freed) outside the timed part: the held
// inbox in memory and in "Mails.dat", as the client's last save wrote it. The merge then saves "Mails.dat" as
// the message client does (nobody else saved the file meanwhile). How fast memory comes back from the allocator after
// that set-up shows in the write, so the yardstick writes after the same set-up.
void BM_MergeIntoInbox(benchmark::State& state) {
  const auto held = static_cast<int>(state.range(0));
  // The file's lock in the benchmark's own folder, as the tests keep theirs.
  QN::NamedSemaphore::SetFolder(Inbox().folder / "locks");
  const QN::ScopeExit resetLocks([] { QN::NamedSemaphore::SetFolder({}); });
  std::unique_ptr<MergeInput> input;
  OVC::MailListMerge::Base<MailClient::MailList> base;
  for (auto _ : state) {
    state.PauseTiming();
    base = {};
    input.reset();
    input = std::make_unique<MergeInput>(held);
    std::filesystem::remove(Inbox().folder / OVC::MailListFile::kInboxName);
    if (SaveInbox(base, input->inbox) != 0) state.SkipWithError("write failed");
    state.ResumeTiming();
    MergeLists(*input);
    if (SaveInbox(base, input->inbox) != 0) state.SkipWithError("save failed");
  }
  if (input->inbox.GetSize() != static_cast<size_t>(held + kNewMessages)) state.SkipWithError("wrong inbox");
  state.SetItemsProcessed(state.iterations() * (held + kNewMessages));
  SetFileCounter(state);
}
BENCHMARK(BM_MergeIntoInbox)->ArgName("inbox")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The yardstick: writing the merged inbox's "Mails.dat", the merge done outside the timed part.
void BM_WriteMergedInbox(benchmark::State& state) {
  const auto held = static_cast<int>(state.range(0));
  std::unique_ptr<MergeInput> input;
  for (auto _ : state) {
    state.PauseTiming();
    input.reset();
    input = std::make_unique<MergeInput>(held);
    MergeLists(*input);
    state.ResumeTiming();
    if (WriteInbox(input->inbox) != 0) state.SkipWithError("write failed");
  }
  state.SetItemsProcessed(state.iterations() * (held + kNewMessages));
  SetFileCounter(state);
}
BENCHMARK(BM_WriteMergedInbox)->ArgName("inbox")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
