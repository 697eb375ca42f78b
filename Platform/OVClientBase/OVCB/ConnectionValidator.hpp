#pragma once

#include <cstdint>

#include <OVCB/ServerConnectionInfo.hpp>
#include <QN/Array.hpp>
#include <QN/UniString.hpp>

namespace OVCB {

// The process-wide cache of known servers: the servers the network search found (category 2), the servers
// entered by hand (category 1), how each is reached, and the server selected last. Its state lives in the
// simulated world's client machine, so a test's world starts with a clean cache.
//
// A server is named by its id; host look-ups match the cached host of a server and every alias (internal
// and external host) that server answers to.
//
// Versions, in every info given to the cache and every entry it keeps, are server numbers: major * 100 +
// minor (17.2 is 1702), 0 for none. An entry registered with a version serves only infos that ask for no
// version or for that one; an entry without a version serves every info.
//
// Thread rules: any thread.
class ConnectionValidator {
 public:
  static ConnectionValidator& GetInstance();

  // The ids of every cached server.
  QN::Array<QN::UniString> GetServerList() const;
  QN::Array<QN::UniString> GetServerListForCategory(int32_t category) const;
  // Whether the network search has run to its end.
  bool IsValidated() const;
  void SetValidated(bool validated);

  // Fills `info` with the cached connection of the server that info's id (or, failing that, info's name)
  // names, matched without regard to case against ids and names, when its version serves info's. Returns
  // false and leaves `info` as it was when the cache has none.
  bool GetConnectionFromCacheForServer(ServerConnectionInfo& info) const;
  // As GetConnectionFromCacheForServer, or for an info with a host, the server answering at that host and
  // port. The connection counts only when the server answers, fits `moduleMask` and, when info asks for a
  // version, has that version; otherwise info's host is cleared and false returned. For an info that asks for
  // a version, the port is the model port of the server's module of that major version where it has one: the
  // connection a client of that version works with.
  //
  // `moduleMask` names the server kinds wanted: bit 1 kind 1 (one module), bit 2 kind 2 (a module list), bit 4
  // kind 3 (a redirect); a mask without any of these bits (0) accepts every server. `refresh` and `quick` are
  // accepted for the caller.
  bool GetWorkingConnectionForServer(ServerConnectionInfo& info, bool refresh, uint32_t moduleMask, bool quick) const;
  // Appends every cached connection of the server info names (by id) when the server fits `moduleMask` (as
  // above; a server the cache knows but that no longer exists fits no mask but 0); true when it appended any.
  bool GetWorkingConnectionsForServer(const ServerConnectionInfo& info, QN::Array<ServerConnectionInfo>& connections,
                                      bool refresh, uint32_t moduleMask, bool quick) const;
  // Caches info's connection under the server's id, replacing the server's entry. Without an id the server
  // answering at the host gives it (and its name), or else the host stands for the id.
  void SetWorkingConnectionForServer(const ServerConnectionInfo& info, bool quick);
  void RemoveServerWithId(const QN::UniString& id);

  // Empty texts when the host belongs to no cached server.
  QN::UniString GetServerIdForHost(const QN::UniString& host) const;
  QN::UniString GetServerNameForHost(const QN::UniString& host) const;
  // The cached server's first internal alias, or its cached host when it has none; empty for a host of no
  // cached server.
  QN::UniString GetInternalHostForHost(const QN::UniString& host) const;
  // The cached server's first external alias; empty when it has none or the host belongs to no cached server.
  QN::UniString GetExternalHostForHost(const QN::UniString& host) const;
  // The host the cache reaches the server at directly (its cached host); empty for a host of no cached server.
  QN::UniString GetDirectHostForHost(const QN::UniString& host) const;
  // Whether two hosts name one server: the same host name as the name system compares names
  // (IO::Socket::IsSameHostName: ASCII letters without regard to case, every other character exactly, a trailing
  // dot and the writing of a numeric address aside), or hosts the same simulated server answers to. `lookUp` is
  // accepted for the caller.
  bool CheckAddressesEqual(const QN::UniString& first, const QN::UniString& second, bool lookUp) const;

  QN::UniString GetLastSelectedServer() const;
  void SetLastSelectedServer(const QN::UniString& id);

 private:
  ConnectionValidator() = default;
};

}  // namespace OVCB
