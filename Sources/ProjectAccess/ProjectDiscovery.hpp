#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include <OVCB/Identified.hpp>
#include <Orvane/Protocol/ProjectInfo.hpp>
#include <QN/Array.hpp>
#include <QN/HashTable.hpp>
#include <QN/PooledExecutor.hpp>
#include <QN/TS/EventSource.hpp>
#include <QN/UniString.hpp>

#include "ProjectAccess/ProjectData.hpp"
#include "ProjectAccess/ProjectDiscoveryObserver.hpp"
#include "ProjectAccess/ProjectSessions.hpp"
#include "ServerAccess/PasswordForServer.hpp"
#include "ServerAccess/ServerData.hpp"

namespace Orvane::Server::ManagementTool::GUI {
class OrvaneInfo;
}

namespace OVC {

// Finds the shared projects that one or more users can open, in two independent scans with the same
// machinery: the LAN scan (servers found on the local network and remembered ones, or the servers of the
// server filter) and the web scan (servers entered by hand). For every (user, server) pair a worker of the
// scan's pooled executor (1 to 5 threads, idle ones kept 300000 ms) connects, logs in and lists the projects
// with the user's sessions; the results come back to the user-interface thread, where the project tables
// are merged, the remembered passwords updated (in memory; the settings file is never written here) and the
// observers told.
//
// Which password a worker sends (PasswordForServer): to a server of the server filter (the user picked it)
// or of the web scan (entered by hand), the one remembered for it or else the user's default password; to a
// server merely found on the local network, only a password remembered for that very server. Without one
// the worker lists that server's projects anonymously (entries without a user name). A refused login is
// tried once more with the default password, under the same rule. A user whose default password is
// remembered empty gets no tasks; the scan's servers are recorded as refused.
//
// A scan finishes (its ScanFinished notification) once every one of its servers has reported once: a login
// result, an anonymous listing, or a worker that failed in any way. Servers are told apart by their host names
// as the name system compares them (IO::Socket::IsSameHostName), so a look-alike name under Unicode case
// folding is a server of its own. A new refresh of a scan supersedes the
// old one: its workers are stopped and whatever results they still deliver are dropped. Stopping a scan blocks
// the user-interface thread: 500 ms of clock time for its workers to end, then they are cancelled and waited
// for without bound. That wait ends only because every client call a worker makes is interruptible (a
// cancelled call ends with QN::InterruptedException); a call that is not would hang the dialog. A worker whose
// result the message loop cannot take at that moment offers it again every 100 ms of clock time until the
// loop takes it or its scan is stopped.
//
// Thread rules: user-interface thread only. Attach and Detach: any thread (QN::TS::EventSource).
class ProjectDiscovery : public QN::TS::EventSource, public OVCB::Identified {
 public:
  using OrvaneInfo = Orvane::Server::ManagementTool::GUI::OrvaneInfo;
  using ServerData = Orvane::Server::ManagementTool::GUI::ServerData;
  using PasswordSource = Orvane::Server::ManagementTool::GUI::PasswordSource;
  using ProjectTable = QN::HashTable<QN::UniString, ProjectData>;
  using ServerAddress = std::pair<QN::UniString, int16_t>;  // host, port
  using ResultTable = QN::HashTable<QN::UniString, bool>;   // host's key: login succeeded

  // REQUIRES: `settings` outlives the discovery.
  explicit ProjectDiscovery(OrvaneInfo* settings);
  // Scans for `userName`, and starts with the hand-entered servers the client base knows as web servers.
  ProjectDiscovery(const QN::UniString& userName, OrvaneInfo* settings);
  // Stops both scans, waiting for their workers; results still on their way are dropped.
  ~ProjectDiscovery() override;
  ProjectDiscovery(const ProjectDiscovery&) = delete;
  ProjectDiscovery& operator=(const ProjectDiscovery&) = delete;

  // Replace the users scanned for, or the servers the scans may reach (empty: no restriction), and empty
  // both project tables and the all-servers table. The scans in progress go on.
  void SetFilterToUsers(const QN::Array<QN::UniString>& users);
  void SetFilterToServer(const QN::Array<ServerAddress>& servers);

  // Starts a new LAN scan of `servers`, or of the server filter's servers when there is a filter.
  void RefreshLanProjects(const QN::Array<ServerData>& servers);
  // Starts a new round of the LAN scan over its current servers; the old round's workers are stopped first.
  void RefreshServersProjects();
  // Starts a new web scan of `servers`; with a server filter only of those whose host the filter names (on
  // any port).
  void RefreshWebProjects(const QN::Array<ServerData>& servers);

  ProjectTable* GetLanProjects() { return &lan_.projects; }
  const ProjectTable* GetLanProjects() const { return &lan_.projects; }
  ProjectTable* GetWebProjects() { return &web_.projects; }
  const ProjectTable* GetWebProjects() const { return &web_.projects; }
  // Per host, under its key (IO::Socket::GetHostNameKey: ASCII letters in lower case, a trailing dot dropped),
  // the latest login result of any scan.
  const ResultTable* GetAllServer() const { return &allServers_; }
  const QN::Array<ServerAddress>* GetLanServers() const { return &lanServers_; }
  const QN::Array<ServerData>* GetWebServers() const { return &webServers_; }

  // The scan has no executor, or its executor has ended.
  bool IsLanDiscoveryTerminated() const { return IsTerminated(lan_); }
  bool IsWebDiscoveryTerminated() const { return IsTerminated(web_); }
  // No server of the scan is still to report.
  bool IsLanTaskCounterZero() const { return lan_.pending == 0; }
  bool IsWebTaskCounterZero() const { return web_.pending == 0; }
  void DecreaseLanTaskCounter() { --lan_.pending; }
  void DecreaseWebTaskCounter() { --web_.pending; }

 private:
  enum class ScanKind { Lan, Web };
  // One scan's identity: results carry it, and a result whose ticket is not the scan's current one belongs
  // to a superseded scan. Its flag tells the workers that their scan was stopped.
  struct Ticket;
  using TicketRef = std::shared_ptr<Ticket>;
  // What one worker does: list the projects of one server for one user.
  struct Job {
    TicketRef ticket;
    uint64_t identity = 0;  // the discovery's
    ScanKind kind = ScanKind::Lan;
    QN::UniString user;
    QN::UniString password;
    QN::UniString host;
    int16_t port = 0;
    PasswordSource source = PasswordSource::RememberedForServerOnly;
    bool anonymous = false;  // list without logging in
  };
  struct Scan {
    ProjectTable projects;
    QN::HashTable<QN::UniString, bool> reported;  // the keys of the hosts that have reported in this scan
    int32_t pending = 0;
    std::unique_ptr<QN::PooledExecutor> executor;
    TicketRef ticket;
  };
  class GetProjectTask;
  class ResultTask;
  class AuthenticateOnServerTask;
  class ServerDoneTask;
  class NewProjectsTask;

  Scan& ScanOf(ScanKind kind) { return kind == ScanKind::Lan ? lan_ : web_; }
  static bool IsTerminated(const Scan& scan);
  static std::unique_ptr<QN::PooledExecutor> MakeExecutor();
  // Stops the scan's executor and waits until its workers have ended.
  static void StopExecutor(Scan& scan);
  void StopExecutors();
  // Forgets the scan's reports and gives it a new ticket (results of the old one are dropped).
  static void BeginScan(Scan& scan, int32_t servers);
  // The number of distinct hosts among `hosts` (IO::Socket::IsSameHostName).
  static int32_t CountDistinctHosts(const QN::Array<QN::UniString>& hosts);
  // The job of `user` on `server`: the password `source` allows, or an anonymous listing without one.
  Job MakeJob(ScanKind kind, const QN::UniString& user, const ServerAddress& server, PasswordSource source);
  // True when the user's default password is remembered empty: then the `refused` hosts are recorded as
  // refused in the all-servers table, every `scanned` host counts as reported, the scan finishes and no task starts for
  // that user.
  bool SkipUserWithEmptyDefaultPassword(ScanKind kind, const QN::UniString& user,
                                        const QN::Array<QN::UniString>& refused,
                                        const QN::Array<QN::UniString>& scanned);
  // Hands the job to its scan's executor, making a new one when the scan has none that takes tasks.
  void Start(const Job& job);

  // The handlers of the workers' results, for the current ticket of their scan only.
  void ProcessAuthenticationResult(const Job& job, bool succeeded, bool retry);
  void ProcessServerDone(const Job& job);
  void MergeProjects(const Job& job, const QN::PagedArray<Orvane::Protocol::ProjectInfo, 8>& projects,
                     const QN::HashTable<QN::UniString, LoginInfo>& sessions);
  bool IsCurrent(const Job& job) { return ScanOf(job.kind).ticket == job.ticket; }
  // Counts the server as reported in the scan, once; tells the observers when it was the last one.
  void CountReport(ScanKind kind, const QN::UniString& host);
  void SendChangedNotification(ScanKind kind);
  void SendFinishedNotification(ScanKind kind);
  void CollectWebServers();

  // The discovery most recently built; project results are merged only into it.
  static ProjectDiscovery* instance;

  QN::Array<QN::UniString> userFilter_;
  QN::Array<ServerAddress> serverFilter_;
  QN::Array<ServerAddress> lanServers_;
  QN::Array<ServerData> webServers_;
  OrvaneInfo* settings_;
  ResultTable allServers_;
  Scan lan_;
  Scan web_;
};

}  // namespace OVC
