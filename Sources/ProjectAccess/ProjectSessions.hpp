#pragma once

#include <string>

#include <Orvane/Client/OrvaneClient.hpp>
#include <Orvane/Protocol/ProjectInfo.hpp>
#include <Orvane/Protocol/SessionInfo.hpp>
#include <QN/Array.hpp>
#include <QN/HashTable.hpp>
#include <QN/UniString.hpp>

// The sessions of shared projects as the open dialog and the project connections see them: whether a
// project's first session was opened from a computer, and from which.
//
// The "ComputerName" attribute (OVC::SessionAttributeNames::ComputerName) holds the name of the computer
// a session was opened from as 8-bit text in the library's code page (QN::String), written with a closing
// zero. A reader takes the bytes as text with one trailing zero dropped: no bytes read as empty, and bytes
// without the closing zero (written by others) keep every character.
//
// Thread rules: any thread. Each function uses the client it is given, which is used by one thread at a
// time.

namespace OVC {

// Whether a project's first session was opened from a computer (it carries a non-empty "ComputerName"),
// and whether that computer is another than this one.
//
// Thread rules: one thread at a time (a value type).
struct LoginInfo {
  bool joined = false;
  bool sessionOnOtherComputer = false;
};

// The project's first session (all users' sessions, with details); false without a client, when the server
// refuses the question (Communication::ResponseContentException) or when the project has no session.
// Other failures are thrown.
bool GetFirstProjectSession(Orvane::Client::OrvaneClient* client, const QN::UniString& projectId,
                            Orvane::Protocol::SessionInfo& session);

// Clears `states`, then, for each project of the list in order, keeps under its id (the first time the id
// comes) what its first session's "ComputerName" says; a failure to read it counts as no name. True.
bool GetProjectSessionStates(Orvane::Client::OrvaneClient* client,
                             const QN::PagedArray<Orvane::Protocol::ProjectInfo, 8>& projects,
                             QN::HashTable<QN::UniString, LoginInfo>& states);

}  // namespace OVC

namespace OVC::Inner {

// The session's "ComputerName" as text; empty when the session has none. Throws what the client throws.
QN::UniString ReadSessionComputerName(Orvane::Client::OrvaneClient& client, const QN::UniString& sessionId);
// Writes `name` as the session's "ComputerName", with its closing zero.
void WriteSessionComputerName(Orvane::Client::OrvaneClient& client, const QN::UniString& sessionId,
                              const QN::UniString& name);
// The text of an attribute's bytes: one trailing zero dropped, the rest in the library's code page.
QN::UniString AttributeText(const std::string& bytes);
// Whether a session's "ComputerName" text names `computer`. The attribute holds the name in the library's
// code page, where a character it lacks became '?': the two are compared in that form.
bool NamesComputer(const QN::UniString& attribute, const QN::UniString& computer);

}  // namespace OVC::Inner
