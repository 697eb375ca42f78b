#include "ProjectAccess/ProjectDiscovery.hpp"

#include <atomic>

#include <Communication/CommunicationException.hpp>
#include <Communication/ResponseContentException.hpp>
#include <IO/Socket/HostName.hpp>
#include <OVCB/ConnectionValidator.hpp>
#include <OVCB/OrvaneClient.hpp>
#include <OVCB/ServerConnectionInfo.hpp>
#include <OVCB/TaskOnIdentified.hpp>
#include <QN/Exceptions.hpp>
#include <QN/RunnableTask.hpp>
#include <QN/Thread.hpp>
#include <QN/ThreadChecker.hpp>

#include "ManagementCore/PostToMessageLoop.hpp"
#include "ProjectAccess/ProjectSessions.hpp"
#include "ServerAccess/OrvaneInfo.hpp"

namespace OVC {

namespace {

constexpr int32_t kMinThreads = 1;
constexpr int32_t kMaxThreads = 5;
constexpr int64_t kKeepAliveMs = 300000;
constexpr int32_t kStopGraceMs = 500;
// How often a worker offers a result again while the message loop cannot take tasks.
constexpr int32_t kOfferAgainMs = 100;

using ProjectList = QN::PagedArray<Orvane::Protocol::ProjectInfo, 8>;
using SessionTable = QN::HashTable<QN::UniString, LoginInfo>;

}  // namespace

ProjectDiscovery* ProjectDiscovery::instance = nullptr;

struct ProjectDiscovery::Ticket {
  std::atomic<bool> stopped{false};
};

// A result of a worker, handled on the user-interface thread while the discovery exists and the result's
// scan is still the current one.
class ProjectDiscovery::ResultTask : public OVCB::TaskOnIdentified<ProjectDiscovery> {
 public:
  ResultTask(ProjectDiscovery* discovery, Job job) : TaskOnIdentified(discovery, job.identity), job_(std::move(job)) {}

 protected:
  virtual void Handle(ProjectDiscovery& discovery, const Job& job) = 0;

 private:
  void RunOnTarget(ProjectDiscovery& discovery) final {
    if (discovery.IsCurrent(job_)) Handle(discovery, job_);
  }

  Job job_;
};

// A login result. `retry`: a refusal may be tried again with the default password (not after an
// unexpected failure of the worker).
class ProjectDiscovery::AuthenticateOnServerTask : public ResultTask {
 public:
  AuthenticateOnServerTask(ProjectDiscovery* discovery, Job job, bool succeeded, bool retry)
      : ResultTask(discovery, std::move(job)), succeeded_(succeeded), retry_(retry) {}

 private:
  void Handle(ProjectDiscovery& discovery, const Job& job) override {
    discovery.ProcessAuthenticationResult(job, succeeded_, retry_);
  }

  bool succeeded_;
  bool retry_;
};

// The end of an anonymous listing, whatever its outcome: the server has reported.
class ProjectDiscovery::ServerDoneTask : public ResultTask {
 public:
  using ResultTask::ResultTask;

 private:
  void Handle(ProjectDiscovery& discovery, const Job& job) override { discovery.ProcessServerDone(job); }
};

// The projects one worker listed, with the user's session states.
class ProjectDiscovery::NewProjectsTask : public ResultTask {
 public:
  NewProjectsTask(ProjectDiscovery* discovery, Job job, ProjectList projects, SessionTable sessions)
      : ResultTask(discovery, std::move(job)), projects_(std::move(projects)), sessions_(std::move(sessions)) {}

 private:
  void Handle(ProjectDiscovery& discovery, const Job& job) override {
    discovery.MergeProjects(job, projects_, sessions_);
  }

  ProjectList projects_;
  SessionTable sessions_;
};

// One worker's job, on a worker thread. Touches only its own copies and the connection it makes; the
// discovery's address is only carried back to the user-interface thread with the identity.
class ProjectDiscovery::GetProjectTask : public QN::Runnable {
 public:
  GetProjectTask(ProjectDiscovery* discovery, Job job) : discovery_(discovery), job_(std::move(job)) {}

  void Run() override {
    // Every way out reports the server, so that the scan can finish.
    QN::RunnableTask failure;
    try {
      List();
      return;
    } catch (const QN::InterruptedException&) {
      return;  // the scan was stopped: nobody waits for the result
    } catch (const Communication::ResponseContentException&) {
      failure = FailureReport(/*retry=*/true);
    } catch (const Communication::CommunicationException&) {
      failure = FailureReport(/*retry=*/true);
    } catch (...) {  // NOLINT: an unexpected failure still reports its server, without a retry
      failure = FailureReport(/*retry=*/false);
    }
    try {
      Deliver(failure);
    } catch (const QN::InterruptedException&) {  // NOLINT: stopped while offering: nobody waits
    }
  }

 private:
  QN::RunnableTask Report(ResultTask* task) const { return QN::RunnableTask(task); }
  // An anonymous listing only reports its server; a login reports a refusal, to be tried again with the
  // default password when `retry`.
  QN::RunnableTask FailureReport(bool retry) const {
    if (job_.anonymous) return Report(new ServerDoneTask(discovery_, job_));
    return Report(new AuthenticateOnServerTask(discovery_, job_, /*succeeded=*/false, retry));
  }

  void List() {
    ProjectList projects;
    SessionTable sessions;
    if (!job_.anonymous && job_.password.IsEmpty()) {
      throw Communication::ResponseContentException(Communication::ResponseCode::LoginRefused, __FILE__, __LINE__);
    }
    {
      OVCB::OrvaneClient client(job_.host, static_cast<uint16_t>(job_.port), /*option=*/true);
      if (!job_.anonymous) client.Authenticate(job_.user, job_.password);
      client.GetProjects(projects, /*membersOnly=*/false);
      if (!job_.anonymous) GetProjectSessionStates(&client, projects, sessions);
      client.Close();
    }
    // The projects go first, so that observers told of the scan's end find them merged.
    Deliver(Report(new NewProjectsTask(discovery_, job_, std::move(projects), std::move(sessions))));
    if (job_.anonymous) {
      Deliver(Report(new ServerDoneTask(discovery_, job_)));
    } else {
      Deliver(Report(new AuthenticateOnServerTask(discovery_, job_, /*succeeded=*/true, /*retry=*/false)));
    }
  }

  // Hands the result to the user-interface thread, offering it again while the loop cannot take tasks,
  // until the scan is stopped. Throws QN::InterruptedException when the executor is cancelled meanwhile.
  void Deliver(const QN::RunnableTask& result) const {
    while (!TryPostToMessageLoop(result)) {
      if (job_.ticket->stopped.load()) return;
      QN::Thread::Sleep(kOfferAgainMs);
    }
  }

  ProjectDiscovery* discovery_;  // only carried back, never read here
  Job job_;
};

ProjectDiscovery::ProjectDiscovery(OrvaneInfo* settings) : settings_(settings) {
  lan_.executor = MakeExecutor();
  lan_.ticket = std::make_shared<Ticket>();
  web_.ticket = std::make_shared<Ticket>();
  instance = this;
}

ProjectDiscovery::ProjectDiscovery(const QN::UniString& userName, OrvaneInfo* settings) : ProjectDiscovery(settings) {
  userFilter_.Push(userName);
  CollectWebServers();
}

ProjectDiscovery::~ProjectDiscovery() {
  ToDestroy();
  StopExecutors();
  if (instance == this) instance = nullptr;
}

void ProjectDiscovery::SetFilterToUsers(const QN::Array<QN::UniString>& users) {
  QN_CHECK_USER_INTERFACE_THREAD();
  userFilter_ = users;
  allServers_.Clear();
  web_.projects.Clear();
  lan_.projects.Clear();
}

void ProjectDiscovery::SetFilterToServer(const QN::Array<ServerAddress>& servers) {
  QN_CHECK_USER_INTERFACE_THREAD();
  serverFilter_ = servers;
  allServers_.Clear();
  web_.projects.Clear();
  lan_.projects.Clear();
}

void ProjectDiscovery::RefreshLanProjects(const QN::Array<ServerData>& servers) {
  QN_CHECK_USER_INTERFACE_THREAD();
  lan_.projects.Clear();
  if (!serverFilter_.IsEmpty()) {
    lanServers_ = serverFilter_;
  } else {
    lanServers_.Clear();
    for (const ServerData& server : servers) {
      lanServers_.Push(ServerAddress(server.host, static_cast<int16_t>(server.port)));
    }
  }
  RefreshServersProjects();
}

void ProjectDiscovery::RefreshServersProjects() {
  QN_CHECK_USER_INTERFACE_THREAD();
  // The old round's workers would hold every thread of the pool while their servers are slow.
  StopExecutor(lan_);
  lan_.executor = MakeExecutor();
  QN::Array<QN::UniString> hosts;
  for (const ServerAddress& server : lanServers_) hosts.Push(server.first);
  BeginScan(lan_, userFilter_.IsEmpty() ? 0 : CountDistinctHosts(hosts));
  if (lan_.pending == 0) {
    StopExecutor(lan_);
    SendFinishedNotification(ScanKind::Lan);
    return;
  }
  // A server the user picked may receive the default password; one merely found on the network may not.
  const PasswordSource source =
      serverFilter_.IsEmpty() ? PasswordSource::RememberedForServerOnly : PasswordSource::RememberedOrDefault;
  for (const QN::UniString& user : userFilter_) {
    if (SkipUserWithEmptyDefaultPassword(ScanKind::Lan, user, hosts, hosts)) continue;
    for (const ServerAddress& server : lanServers_) Start(MakeJob(ScanKind::Lan, user, server, source));
  }
}

void ProjectDiscovery::RefreshWebProjects(const QN::Array<ServerData>& servers) {
  QN_CHECK_USER_INTERFACE_THREAD();
  web_.projects.Clear();
  StopExecutor(web_);
  webServers_ = servers;
  QN::Array<ServerAddress> scanned;
  QN::Array<QN::UniString> hosts;
  QN::Array<QN::UniString> projectServers;  // the hosts of servers that can hold shared projects
  OVCB::ConnectionValidator& validator = OVCB::ConnectionValidator::GetInstance();
  for (const ServerData& server : webServers_) {
    const bool named = serverFilter_.IsEmpty() || serverFilter_.FindFirstIf([&](const ServerAddress& filter) {
      return validator.CheckAddressesEqual(filter.first, server.host, /*lookUp=*/true);
    }) != QN::MaxUIndex;
    if (!named) continue;
    scanned.Push(ServerAddress(server.host, static_cast<int16_t>(server.port)));
    hosts.Push(server.host);
    if (OrvaneInfo::IsAvailableVersionForProjects(server)) projectServers.Push(server.host);
  }
  BeginScan(web_, userFilter_.IsEmpty() ? 0 : CountDistinctHosts(hosts));
  if (web_.pending == 0) {
    SendFinishedNotification(ScanKind::Web);
    return;
  }
  web_.executor = MakeExecutor();
  for (const QN::UniString& user : userFilter_) {
    if (SkipUserWithEmptyDefaultPassword(ScanKind::Web, user, projectServers, hosts)) continue;
    for (const ServerAddress& server : scanned) {
      Start(MakeJob(ScanKind::Web, user, server, PasswordSource::RememberedOrDefault));
    }
  }
}

bool ProjectDiscovery::IsTerminated(const Scan& scan) { return !scan.executor || scan.executor->IsTerminated(); }

std::unique_ptr<QN::PooledExecutor> ProjectDiscovery::MakeExecutor() {
  return std::make_unique<QN::PooledExecutor>(kMinThreads, kMaxThreads, kKeepAliveMs);
}

void ProjectDiscovery::StopExecutor(Scan& scan) {
  if (IsTerminated(scan)) return;
  scan.ticket->stopped.store(true);
  scan.executor->Shutdown();
  if (!scan.executor->WaitTermination(kStopGraceMs, /*interruptible=*/false)) {
    scan.executor->Cancel();
    scan.executor->WaitTermination(/*interruptible=*/false);
  }
}

void ProjectDiscovery::StopExecutors() {
  StopExecutor(lan_);
  StopExecutor(web_);
}

void ProjectDiscovery::BeginScan(Scan& scan, int32_t servers) {
  scan.ticket = std::make_shared<Ticket>();
  scan.reported.Clear();
  scan.pending = servers;
}

int32_t ProjectDiscovery::CountDistinctHosts(const QN::Array<QN::UniString>& hosts) {
  QN::HashSet<QN::UniString> distinct;
  for (const QN::UniString& host : hosts) distinct.Add(IO::Socket::GetHostNameKey(host));
  return static_cast<int32_t>(distinct.GetSize());
}

ProjectDiscovery::Job ProjectDiscovery::MakeJob(ScanKind kind, const QN::UniString& user, const ServerAddress& server,
                                                PasswordSource source) {
  Job job;
  job.ticket = ScanOf(kind).ticket;
  job.identity = GetIdentity();
  job.kind = kind;
  job.host = server.first;
  job.port = server.second;
  job.source = source;
  if (!user.IsEmpty()) job.password = PasswordForServer(*settings_, user, server.first, source);
  // Without a password that may go to this server, its projects are listed without a login.
  job.anonymous = user.IsEmpty() || (source == PasswordSource::RememberedForServerOnly && job.password.IsEmpty());
  if (!job.anonymous) job.user = user;
  return job;
}

bool ProjectDiscovery::SkipUserWithEmptyDefaultPassword(ScanKind kind, const QN::UniString& user,
                                                        const QN::Array<QN::UniString>& refused,
                                                        const QN::Array<QN::UniString>& scanned) {
  if (user.IsEmpty() || !settings_->IsUserInDefaultList(user) || !settings_->GetUserDefaultPassword(user).IsEmpty()) {
    return false;
  }
  Scan& scan = ScanOf(kind);
  for (const QN::UniString& host : refused) allServers_.Put(IO::Socket::GetHostNameKey(host), false);
  // The scan ends here: what other users' workers report later does not count again.
  for (const QN::UniString& host : scanned) scan.reported.Put(IO::Socket::GetHostNameKey(host), true);
  scan.pending = 0;
  SendFinishedNotification(kind);
  return true;
}

void ProjectDiscovery::Start(const Job& job) {
  Scan& scan = ScanOf(job.kind);
  if (!scan.executor || scan.executor->IsShutdown() || scan.executor->IsCanceled()) scan.executor = MakeExecutor();
  scan.executor->Execute(QN::RunnableTask(new GetProjectTask(this, job)));
}

void ProjectDiscovery::ProcessAuthenticationResult(const Job& job, bool succeeded, bool retry) {
  const QN::UniString defaultPassword = settings_->GetUserDefaultPassword(job.user);
  if (succeeded) {
    if (settings_->IsUserInList(job.user)) {
      settings_->SetUserPassword(job.user, job.password, job.host);
    } else {
      settings_->AddUser(job.user, job.password, job.host);
    }
  } else if (retry && job.source == PasswordSource::RememberedOrDefault && !defaultPassword.IsEmpty() &&
             job.password != defaultPassword) {
    Job again = job;
    again.password = defaultPassword;
    Start(again);
  }
  allServers_.Put(IO::Socket::GetHostNameKey(job.host), succeeded);
  CountReport(job.kind, job.host);
}

void ProjectDiscovery::ProcessServerDone(const Job& job) { CountReport(job.kind, job.host); }

void ProjectDiscovery::CountReport(ScanKind kind, const QN::UniString& host) {
  Scan& scan = ScanOf(kind);
  const QN::UniString name = IO::Socket::GetHostNameKey(host);
  if (scan.reported.ContainsKey(name)) return;
  scan.reported.Put(name, true);
  if (scan.pending <= 0) return;
  if (--scan.pending == 0) SendFinishedNotification(kind);
}

void ProjectDiscovery::MergeProjects(const Job& job, const ProjectList& projects, const SessionTable& sessions) {
  if (instance != this) return;
  ProjectTable& table = ScanOf(job.kind).projects;
  bool added = false;
  for (const Orvane::Protocol::ProjectInfo& project : projects) {
    const QN::UniString key = job.user.IsEmpty() ? project.id : project.id + "-" + job.user;
    if (table.ContainsKey(key)) continue;  // the first result wins
    ProjectData data;
    data.projectName = project.name;
    data.projectId = project.id;
    data.serverHost = job.host;
    data.port = job.port;
    data.modificationTime = static_cast<int32_t>(project.modificationTime);
    data.userName = job.user;
    LoginInfo session;
    if (!job.user.IsEmpty() && sessions.Get(project.id, &session)) {
      data.joined = session.joined;
      data.sessionOnOtherComputer = session.sessionOnOtherComputer;
    }
    if (job.kind == ScanKind::Lan) data.category = project.category;
    data.size = project.size;
    data.locked = project.locked;
    table.Add(key, data);
    added = true;
  }
  if (added) SendChangedNotification(job.kind);
}

void ProjectDiscovery::SendChangedNotification(ScanKind kind) {
  NotifyObservers<ProjectDiscoveryObserver>([kind](ProjectDiscoveryObserver& observer) {
    kind == ScanKind::Lan ? observer.LanProjectsChanged() : observer.WebProjectsChanged();
  });
}

void ProjectDiscovery::SendFinishedNotification(ScanKind kind) {
  NotifyObservers<ProjectDiscoveryObserver>([kind](ProjectDiscoveryObserver& observer) {
    kind == ScanKind::Lan ? observer.LanProjectsScanFinished() : observer.WebProjectsScanFinished();
  });
}

void ProjectDiscovery::CollectWebServers() {
  try {
    OVCB::ConnectionValidator& validator = OVCB::ConnectionValidator::GetInstance();
    for (const QN::UniString& name : validator.GetServerListForCategory(OVCB::ServerConnectionInfo::EnteredByHand)) {
      OVCB::ServerConnectionInfo info(QN::UniString(), 0, QN::UniString(), name, 0, OVCB::ServerConnectionInfo::Found);
      validator.GetConnectionFromCacheForServer(info);
      if (info.GetPort() == 0) continue;
      ServerData server;
      server.host = info.GetHost();
      server.serverId = info.GetId();
      server.serverName = validator.GetServerNameForHost(info.GetHost());
      server.port = info.GetPort();
      if (webServers_.FindFirst(server) == QN::MaxUIndex) webServers_.Push(server);
    }
  } catch (const QN::QNException&) {  // NOLINT: a failing cache ends the collection quietly
  }
}

}  // namespace OVC
