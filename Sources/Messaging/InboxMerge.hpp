#pragma once

#include "Messaging/MailClient.hpp"

// The steps of the message client's merge of a refresh into its inbox that work on the lists alone (the
// client tells its observers and writes "Mails.dat" between and after them). Each step takes time in
// proportion to the inbox and the new messages together, so an inbox of years costs a merge no more than
// writing it does.
//
// Thread rules: one thread at a time. The message client calls them on the user-interface thread.
namespace OVC::InboxMerge {

// Takes out of `fresh` the messages `inbox` holds already (a refresh may return the last one again): each
// inbox message takes out the first message of `fresh` with its id that is still there.
void DropMailsHeld(const MailClient::MailList& inbox, MailClient::MailList& fresh);

// Appends `fresh` to the inbox in its order; a message the user sent, other than a request, enters completed.
void AppendNewMails(const MailClient::MailList& fresh, MailClient::MailList& inbox);

// Drops the inbox's messages the server's read table no longer lists and merges the others' read and completed
// flags with the server's, the user's own changes queued in `toRead` and `toHistorical` for the server; whether
// the inbox changed.
bool MergeServerState(MailClient::MailList& inbox, const MailClient::FlagTable& read,
                      const MailClient::FlagTable& historical, MailClient::IdList& toRead,
                      MailClient::IdList& toHistorical);

}  // namespace OVC::InboxMerge
