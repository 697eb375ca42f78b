/*
 * Works out, for each listed project, whether a computer has joined it and whether that is another
 * computer. GetProjectSessionStates takes a project's first session from GetFirstProjectSession,
 * reads its computer name with ReadSessionComputerName and compares that with this computer's
 * name. A refused question or an unreadable name ends as a default state or a not-joined one, so
 * one such project does not stop the loop.
 */
#include "ProjectSessionStates.hpp"

#include <string>

#include <Communication/ResponseContentException.hpp>
#include <QN/String.hpp>

#include "ProjectURLs.hpp"
#include "SessionAttributeNames.hpp"

namespace OVC {

bool GetFirstProjectSession(Orvane::Client::OrvaneClient* client, const QN::UniString& projectId,
                            Orvane::Protocol::SessionInfo& session) {
  if (client == nullptr) return false;
  QN::PagedArray<Orvane::Protocol::SessionInfo, 8> sessions;
  try {
    client->GetSessions(projectId, sessions, true, true);
  } catch (const Communication::ResponseContentException&) {
    return false;
  }
  if (sessions.IsEmpty()) return false;
  session = sessions[0];
  return true;
}

QN::UniString ReadSessionComputerName(Orvane::Client::OrvaneClient& client, const QN::UniString& sessionId) {
  std::string bytes;
  uint32_t count = 0;
  try {
    if (!client.GetSessionAttribute(sessionId, SessionAttributeNames::ComputerName, bytes, count)) {
      return QN::UniString();
    }
  } catch (...) {  // NOLINT: an unreadable attribute reads as empty
    return QN::UniString();
  }
  // Only the first count bytes belong to the value; the minimum keeps resize from padding a
  // shorter buffer with zeros.
  bytes.resize(std::min<size_t>(bytes.size(), count));
  // Writers store the name with its closing zero; a name stored without one keeps its last character.
  if (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
  return QN::String(std::move(bytes)).ToUniString();
}

bool GetProjectSessionStates(Orvane::Client::OrvaneClient* client,
                             const QN::PagedArray<Orvane::Protocol::ProjectInfo, 8>& projects,
                             QN::HashTable<QN::UniString, LoginInfo>& states) {
  states.Clear();
  if (projects.IsEmpty()) return true;
  QN::UniString thisComputer;
  GetClientComputerName(thisComputer);
  for (const Orvane::Protocol::ProjectInfo& project : projects) {
    // A repeated id is skipped before any request, which saves a server call and keeps the first
    // entry.
    if (states.ContainsKey(project.id)) continue;
    LoginInfo state;
    Orvane::Protocol::SessionInfo session;
    // A null client makes this false, so the dereference below is reached only with a client.
    if (GetFirstProjectSession(client, project.id, session)) {
      const QN::UniString computer = ReadSessionComputerName(*client, session.id);
      state.joined = !computer.IsEmpty();
      // An empty name is never compared, so a session without one does not count as being
      // elsewhere.
      state.sessionOnOtherComputer = state.joined && computer != thisComputer;
    }
    states.Add(project.id, state);
  }
  return true;
}

}  // namespace OVC
