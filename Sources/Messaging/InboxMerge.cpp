#include "Messaging/InboxMerge.hpp"

#include <unordered_map>
#include <utility>

#include <QN/Hashable.hpp>

namespace OVC::InboxMerge {

namespace {

// Brings `mail`'s read and completed flags in line with the server's: `serverRead` from its read table and
// the completed table `historical`; a flag the user changed here (the message is modified) wins and is
// queued for the server in `toRead` or `toHistorical` instead. Returns whether `mail` changed.
bool MergeFlags(ClientMail& mail, bool serverRead, const MailClient::FlagTable& historical, MailClient::IdList& toRead,
                MailClient::IdList& toHistorical) {
  bool changed = false;
  const QN::UniString& id = mail.GetId();
  if (serverRead != mail.IsRead()) {
    if (mail.IsModify()) {
      toRead.Push(id);
    } else if (serverRead) {
      mail.SetRead();
      changed = true;
    }
  }
  // A message the read table lists but the completed table does not keeps its flag.
  bool serverHistorical = false;
  if (historical.Get(id, &serverHistorical) && serverHistorical != mail.IsHistorical()) {
    if (mail.IsModify()) {
      toHistorical.Push(id);
    } else if (serverHistorical) {
      mail.SetHistorical();
      changed = true;
    }
  }
  if (mail.IsModify()) {
    mail.SetModify(/*modify=*/false);
    changed = true;
  }
  return changed;
}

}  // namespace

void DropMailsHeld(const MailClient::MailList& inbox, MailClient::MailList& fresh) {
  if (inbox.IsEmpty() || fresh.IsEmpty()) return;
  // Per id of `fresh`: how many inbox messages carry it, each taking out one of its first messages.
  std::unordered_map<QN::UniString, size_t, QN::Hash> held;
  for (const MailClient::MailRef& mail : fresh) held.emplace(mail->GetId(), 0);
  for (const MailClient::MailRef& mail : inbox) {
    if (const auto found = held.find(mail->GetId()); found != held.end()) ++found->second;
  }
  MailClient::MailList kept;
  for (const MailClient::MailRef& mail : fresh) {
    size_t& toTake = held.find(mail->GetId())->second;
    if (toTake > 0) {
      --toTake;
    } else {
      kept.Push(mail);
    }
  }
  fresh = std::move(kept);
}

void AppendNewMails(const MailClient::MailList& fresh, MailClient::MailList& inbox) {
  for (const MailClient::MailRef& mail : fresh) {
    if (mail->IsSent() && mail->GetType() != ClientMail::Type::Request) mail->SetHistorical();
    inbox.Push(mail);
  }
}

bool MergeServerState(MailClient::MailList& inbox, const MailClient::FlagTable& read,
                      const MailClient::FlagTable& historical, MailClient::IdList& toRead,
                      MailClient::IdList& toHistorical) {
  bool changed = false;
  // The messages kept move up over those dropped, in their order; the rest is cut once at the end.
  size_t kept = 0;
  for (size_t j = 0; j < inbox.GetSize(); ++j) {
    bool serverRead = false;
    if (!read.Get(inbox[j]->GetId(), &serverRead)) {  // gone from the server: deleted there
      changed = true;
      continue;
    }
    changed = MergeFlags(*inbox[j], serverRead, historical, toRead, toHistorical) || changed;
    if (kept != j) inbox[kept] = inbox[j];
    ++kept;
  }
  while (inbox.GetSize() > kept) inbox.Pop();
  return changed;
}

}  // namespace OVC::InboxMerge
