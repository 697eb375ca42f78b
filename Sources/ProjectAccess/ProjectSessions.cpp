/*
 * Finds out from which computer each shared project's first session was opened.
 * GetProjectSessionStates drives the rest: it fetches a project's first session, reads the name
 * attribute as bytes, turns them into text and compares that with this computer's name. Reader and
 * writer share one byte form, 8-bit text with a closing zero, so a change to one needs the same
 * change in the other.
 */
#include "ProjectAccess/ProjectSessions.hpp"

#include <algorithm>
#include <string>

#include <Communication/ResponseContentException.hpp>
#include <QN/String.hpp>

#include "ProjectAccess/ProjectURLs.hpp"
#include "ProjectAccess/SessionAttributeNames.hpp"

namespace OVC {

bool GetFirstProjectSession(Orvane::Client::OrvaneClient* client, const QN::UniString& projectId,
                            Orvane::Protocol::SessionInfo& session) {
  // A null client ends here, so a true result also tells GetProjectSessionStates that it may
  // dereference the client.
  if (client == nullptr) return false;
  QN::PagedArray<Orvane::Protocol::SessionInfo, 8> sessions;
  try {
    client->GetSessions(projectId, sessions, /*ownOnly=*/true, /*withDetails=*/true);
  } catch (const Communication::ResponseContentException&) {
    return false;
  }
  if (sessions.IsEmpty()) return false;
  session = sessions[0];
  return true;
}

bool GetProjectSessionStates(Orvane::Client::OrvaneClient* client,
                             const QN::PagedArray<Orvane::Protocol::ProjectInfo, 8>& projects,
                             QN::HashTable<QN::UniString, LoginInfo>& states) {
  states.Clear();
  if (projects.IsEmpty()) return true;
  QN::UniString thisComputer;
  GetClientComputerName(thisComputer);
  for (const Orvane::Protocol::ProjectInfo& project : projects) {
    LoginInfo info;
    Orvane::Protocol::SessionInfo session;
    if (GetFirstProjectSession(client, project.id, session)) {
      QN::UniString computer;
      try {
        computer = Inner::ReadSessionComputerName(*client, session.id);
      } catch (...) {
        // One unreadable attribute costs only its own project the name; what
        // GetFirstProjectSession throws is not caught and ends the whole loop.
        computer.Clear();
      }
      info.joined = !computer.IsEmpty();
      info.sessionOnOtherComputer = info.joined && !Inner::NamesComputer(computer, thisComputer);
    }
    if (!states.ContainsKey(project.id)) states.Put(project.id, info);
  }
  return true;
}

}  // namespace OVC

namespace OVC::Inner {

QN::UniString AttributeText(const std::string& bytes) {
  std::string text = bytes;
  if (!text.empty() && text.back() == '\0') text.pop_back();
  return QN::String(std::move(text)).ToUniString();
}

bool NamesComputer(const QN::UniString& attribute, const QN::UniString& computer) {
  // Only the computer's name makes the trip through the code page, because the attribute's text
  // has already come out of it.
  return attribute == QN::String(computer).ToUniString();
}

QN::UniString ReadSessionComputerName(Orvane::Client::OrvaneClient& client, const QN::UniString& sessionId) {
  std::string bytes;
  uint32_t count = 0;
  if (!client.GetSessionAttribute(sessionId, SessionAttributeNames::ComputerName, bytes, count)) return {};
  // The count can only shorten the bytes: of 16 bytes a count of 4 keeps 4, while a count of 20
  // keeps 16 and adds no padding.
  bytes.resize(std::min<size_t>(bytes.size(), count));
  return AttributeText(bytes);
}

void WriteSessionComputerName(Orvane::Client::OrvaneClient& client, const QN::UniString& sessionId,
                              const QN::UniString& name) {
  const QN::String text(name);
  // The bytes with the closing zero that c_str keeps after them.
  client.SetSessionAttribute(sessionId, SessionAttributeNames::ComputerName, text.ToCStr(),
                             static_cast<uint32_t>(text.GetLength() + 1));
}

}  // namespace OVC::Inner
