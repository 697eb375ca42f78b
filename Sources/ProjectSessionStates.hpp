#pragma once

#include <Orvane/Client/OrvaneClient.hpp>
#include <Orvane/Protocol/ProjectInfo.hpp>
#include <Orvane/Protocol/SessionInfo.hpp>
#include <QN/Array.hpp>
#include <QN/HashTable.hpp>
#include <QN/UniString.hpp>

#include "LoginInfo.hpp"

// The session helpers of a logged-in protocol client: a project's first session, and the session state of
// every listed project.
//
// Thread rules: one thread at a time. The client passed in is used by the calling thread only; project
// discovery's workers call them.

namespace OVC {

// Copies the project's first session into `session`: false without a client, when the server refuses the
// question (Communication::ResponseContentException) or when the project has no session. Other failures
// throw.
bool GetFirstProjectSession(Orvane::Client::OrvaneClient* client, const QN::UniString& projectId,
                            Orvane::Protocol::SessionInfo& session);

// The text of a session's "ComputerName" attribute: its bytes as 8-bit text, without one closing zero when
// one is stored; empty when it is missing, empty or cannot be read.
QN::UniString ReadSessionComputerName(Orvane::Client::OrvaneClient& client, const QN::UniString& sessionId);

// Fills `states` (cleared first) with one entry per listed project id, the first listing of an id winning:
// joined when the project's first session names a computer, on another computer when that name is not this
// computer's. Returns true.
bool GetProjectSessionStates(Orvane::Client::OrvaneClient* client,
                             const QN::PagedArray<Orvane::Protocol::ProjectInfo, 8>& projects,
                             QN::HashTable<QN::UniString, LoginInfo>& states);

}  // namespace OVC
