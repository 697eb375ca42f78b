/*
 * Implements connections to a simulated management service and the project, backup and
 * authenticator objects they hand out. The factory connects and wraps the target in a Session,
 * which the connection shares with every object obtained through it. Operations go through
 * Session::Run, which refuses a closed connection, admits the call, turns a failure into an
 * exception and only then runs the work on the module. The objects hold identifiers or copies, not
 * references into the world, so each operation looks its project or backup up again.
 */
#include <algorithm>

#include <Orvane/Server/Management/Exceptions.hpp>
#include <Orvane/Server/Management/V1/ManagedAuthenticator.hpp>
#include <Orvane/Server/Management/V1/ManagedObjectConnectionFactory.hpp>
#include <Orvane/Server/Management/V1/ManagedObjectConnectionProperties.hpp>
#include <Orvane/Server/Management/V1/ManagedObjectNames.hpp>
#include <Orvane/Server/Management/V2/ManagedProjectEx.hpp>
#include <Orvane/Server/Management/Wbem/Failures.hpp>
#include <Orvane/Server/Management/Wbem/Target.hpp>
#include <QN/Clock.hpp>

// The managed objects of the simulated servers: projects with their backups and members, and the
// authenticator. Every operation is one call "ManagedObjects.<Operation>".
namespace Orvane::Server::Management {

const QN::UniString V1::ManagedAuthenticatorNames::TheAuthenticator = "TheAuthenticator";

namespace {

using ServerSim::Module;
using ServerSim::Server;

// Shared by a connection and the objects it handed out.
struct Session {
  // Besides the server and module, this carries the principal, which becomes the creator of copied
  // projects and is tested before users are forced out.
  Wbem::Target target;
  // Set by Close on the connection. Projects and backups handed out earlier see the same flag, so
  // their operations fail from then on too.
  bool closed = false;

  // Admits the call, then runs `body` on the connection's module under the world's lock.
  template <typename Body>
  auto Run(const char* operation, std::vector<QN::UniString> arguments, Body body) {
    // Tested before admission, so a call on a closed connection is never recorded as an operation.
    if (closed) QN_THROW(ManagedObjectException, "The connection is closed.");
    // Admission may wait at a gate, which happens before Write is entered, so a waiting call
    // doesn't hold the world's lock.
    ServerSim::Failure failure = Wbem::Admit(target, std::string("ManagedObjects.") + operation, std::move(arguments));
    if (failure) Wbem::ThrowManagedObjectFailure(failure);
    return target.world->Write([&](ServerSim::State& state) {
      Server* server = state.FindServer(target.server);
      // The target holds only a key and an index, so both are checked again for each call. A
      // module of -1 is caught as well, since the cast turns it into the largest size_t.
      if (server == nullptr || static_cast<size_t>(target.module) >= server->modules.size()) {
        QN_THROW(ManagedObjectException, "The management service cannot be reached.");
      }
      // The references are good only while the body runs; bodies therefore return identifiers or
      // copies.
      return body(*server, server->modules[static_cast<size_t>(target.module)]);
    });
  }
};

ServerSim::Project& RequireProject(Module& module, const QN::UniString& id) {
  ServerSim::Project* project = module.FindProject(id);
  if (project == nullptr) QN_THROW(ManagedProjectNotFoundException, "Project not found.");
  return *project;
}

// Forcing users out of a project is for administrators and project managers only.
void RequireProjectAdministrator(const Server& server, const QN::UniString& principal) {
  const ServerSim::User* user = server.users.FindUserByLogin(principal);
  // This dereferences the user, who may be null; the condition below tests for null first and must
  // keep that order.
  const auto inGroup = [user](const QN::UniString& group) {
    return std::find(user->groupIds.begin(), user->groupIds.end(), group) != user->groupIds.end();
  };
  if (user != nullptr &&
      (inGroup(ServerSim::GroupIds::Administrators) || inGroup(ServerSim::GroupIds::ProjectManagers))) {
    return;
  }
  QN_THROW(ManagedObjectAuthorizationException, "Not authorized.");
}

// Returns the element inside the module's vector, not a copy: Keep changes it in place and Delete
// computes its index from its address. The reference ends with the next insertion or removal.
ServerSim::Backup& RequireBackup(Module& module, const QN::UniString& id) {
  for (ServerSim::Backup& backup : module.backups) {
    if (backup.id == id) return backup;
  }
  QN_THROW(ManagedObjectException, "Backup not found.");
}

// Copies the project `sourceId` under a new id and `name` into the module and its default instance; returns the
// new id. The copy is made by `maker`, now. A name already taken throws.
QN::UniString CopyProject(Module& module, const QN::UniString& sourceId, const QN::UniString& name,
                          const QN::UniString& maker) {
  // Both checks come before any change, so a failed copy leaves the module as it was. A taken name
  // is reported before a missing source.
  if (module.FindProjectByName(name) != nullptr) QN_THROW(ManagedObjectException, "The project name is taken.");
  // Copied by value because push_back below may move the projects in memory.
  ServerSim::Project copy = RequireProject(module, sourceId);
  copy.id = ServerSim::NewId();
  copy.name = name;
  copy.creator = maker;
  // Milliseconds become whole seconds: 5999 gives 5.
  copy.creationTime = QN::Clock::WallMillis() / 1000;
  module.projects.push_back(copy);
  module.defaultInstanceProjectIds.push_back(copy.id);
  return copy.id;
}

// Declared ahead because backups make project objects, while the project classes follow later and
// make backups themselves.
QN::CountedPtr<V1::ManagedProject> MakeProject(std::shared_ptr<Session> session, const QN::UniString& id,
                                               uint32_t version);

// A backup object with its own copy of the backup's data. The getters answer from that copy
// without calling the server, so they still work after the connection is closed or the backup is
// deleted, and they don't notice changes made through other objects.
class WbemBackup : public V1::ManagedProjectBackup {
 public:
  WbemBackup(std::shared_ptr<Session> session, ServerSim::Backup backup)
      : session_(std::move(session)), backup_(std::move(backup)) {}

  QN::UniString GetObjectName() const override {
    return V1::ManagedProjectBackupNames::GetProjectBackupName(backup_.id);
  }
  QN::UniString GetId() const override { return backup_.id; }
  QN::UniString GetName() const override { return backup_.name; }
  int32_t GetType() const override { return backup_.type; }
  int64_t GetTime() const override { return backup_.time; }

  void Keep(const QN::UniString& name, const QN::UniString& description) override {
    session_->Run("KeepBackup", {backup_.id, name}, [&](Server&, Module& module) {
      ServerSim::Backup& backup = RequireBackup(module, backup_.id);
      backup.name = name;
      backup.description = description;
      // The same type that CreateBackup gives its backups.
      backup.type = 2;
      // Refreshes the copy, so this object's getters show the new name and type.
      backup_ = backup;
    });
  }

  QN::CountedPtr<V1::ManagedProject> RollbackIntoNewProject(const QN::UniString& name) override {
    QN::UniString id = session_->Run("RollbackIntoNewProject", {backup_.id, name}, [&](Server&, Module& module) {
      // The copy held here may outlive the stored backup, so its existence is checked first.
      RequireBackup(module, backup_.id);
      return CopyProject(module, backup_.projectId, name, session_->target.principal);
    });
    // Only the identifier leaves the locked section; the object is made afterwards, of the class
    // that suits the module's version.
    return MakeProject(session_, id, session_->target.moduleVersion);
  }

  void RollbackOverwrite() override {
    session_->Run("RollbackOverwrite", {backup_.id}, [&](Server&, Module& module) {
      RequireBackup(module, backup_.id);
      RequireProject(module, backup_.projectId);
    });
  }

  void Delete() override {
    session_->Run("DeleteBackup", {backup_.id}, [&](Server&, Module& module) {
      ServerSim::Backup& backup = RequireBackup(module, backup_.id);
      // The distance from the start of the vector is the index: for the third backup it is 2, and
      // begin() + 2 is erased. The reference is dangling afterwards and must not be used.
      module.backups.erase(module.backups.begin() + (&backup - module.backups.data()));
    });
  }

 private:
  std::shared_ptr<Session> session_;
  ServerSim::Backup backup_;
};

// A project object; of the second generation on modules after 13.
template <typename Base>
class WbemProject : public Base {
 public:
  WbemProject(std::shared_ptr<Session> session, QN::UniString id) : session_(std::move(session)), id_(std::move(id)) {}

  QN::UniString GetObjectName() const override { return V1::ManagedProjectNames::GetProjectName(id_); }
  QN::UniString GetProjectId() const override { return id_; }

  bool GetBackups(QN::Array<QN::CountedPtr<V1::ManagedProjectBackup>>& backups) override {
    std::vector<ServerSim::Backup> found = session_->Run("GetBackups", {id_}, [&](Server&, Module& module) {
      // Tells a missing project, which throws, from one without backups, which gives an empty
      // list.
      RequireProject(module, id_);
      std::vector<ServerSim::Backup> list;
      for (const ServerSim::Backup& backup : module.backups) {
        if (backup.projectId == id_) list.push_back(backup);
      }
      return list;
    });
    for (ServerSim::Backup& backup : found) {
      // Appended to whatever the caller's array already holds.
      backups.Push(QN::CountedPtr<V1::ManagedProjectBackup>(new WbemBackup(session_, std::move(backup))));
    }
    // True even when the project has no backups, unlike GetMembers.
    return true;
  }

  QN::CountedPtr<V1::ManagedProjectBackup> CreateBackup(const QN::UniString& login, const QN::UniString& name,
                                                        const QN::UniString& description) override {
    ServerSim::Backup backup = session_->Run("CreateBackup", {id_, login, name}, [&](Server&, Module& module) {
      RequireProject(module, id_);
      // The values fill the fields by position: identifier, project, name, description, type and
      // time in seconds.
      ServerSim::Backup created{ServerSim::NewId(), id_, name, description, 2, QN::Clock::WallMillis() / 1000};
      module.backups.push_back(created);
      return created;
    });
    return QN::CountedPtr<V1::ManagedProjectBackup>(new WbemBackup(session_, std::move(backup)));
  }

  QN::CountedPtr<V1::ManagedProject> CreateProjectFrom(const QN::UniString& name) override {
    QN::UniString id = session_->Run("CreateProjectFrom", {id_, name}, [&](Server&, Module& module) {
      return CopyProject(module, id_, name, session_->target.principal);
    });
    return MakeProject(session_, id, session_->target.moduleVersion);
  }

 protected:
  std::shared_ptr<Session> session_;
  QN::UniString id_;
};

class WbemProjectEx : public WbemProject<V2::ManagedProjectEx> {
 public:
  using WbemProject<V2::ManagedProjectEx>::WbemProject;

  bool GetMembers(QN::PagedArray<V2::ManagedProjectMember, 8>& members) override {
    size_t before = members.GetSize();
    session_->Run("GetMembers", {id_}, [&](Server& server, Module& module) {
      // The users are pointers into the server's state, so their logins and identifiers are read
      // here, while the lock is held.
      for (const ServerSim::User* user : server.ExpandMembers(RequireProject(module, id_))) {
        members.Push(V2::ManagedProjectMember{user->login, user->id});
      }
    });
    // The array may arrive with entries, so growth is what counts: from 3 to 5 gives true, while a
    // project without members gives false.
    return members.GetSize() > before;
  }

  void LogoutMembers(const QN::HashSet<QN::UniString>& logins) override {
    // The recorded arguments are the project's identifier, then the logins in the set's iteration
    // order.
    std::vector<QN::UniString> arguments{id_};
    for (const QN::UniString& login : logins) arguments.push_back(login);
    session_->Run("LogoutMembers", std::move(arguments), [&](Server& server, Module& module) {
      RequireProject(module, id_);
      // Checked after the project and before any session is touched, so a caller without the right
      // changes nothing.
      RequireProjectAdministrator(server, session_->target.principal);
      for (ServerSim::Session& s : server.sessions) {
        // Sessions are only marked, not removed. Sessions of the same login in other projects stay
        // untouched, and logins without a session here are ignored.
        if (s.projectId == id_ && logins.Contains(s.login)) s.forcedOut = true;
      }
    });
  }
};

class WbemAuthenticator : public V1::ManagedAuthenticator {
 public:
  explicit WbemAuthenticator(std::shared_ptr<Session> session) : session_(std::move(session)) {}
  QN::UniString GetObjectName() const override { return V1::ManagedAuthenticatorNames::TheAuthenticator; }
  void NotifyNewUser(const QN::UniString& login) override {
    // The body is empty because the call itself matters: Run still refuses a closed connection,
    // admits the operation and throws its failures.
    session_->Run("NotifyNewUser", {login}, [](Server&, Module&) {});
  }

 private:
  std::shared_ptr<Session> session_;
};

QN::CountedPtr<V1::ManagedProject> MakeProject(std::shared_ptr<Session> session, const QN::UniString& id,
                                               uint32_t version) {
  // Version 13 gives the plain project and 14 the extended one, so member operations exist only on
  // later modules.
  if (version > 13) return QN::CountedPtr<V1::ManagedProject>(new WbemProjectEx(std::move(session), id));
  return QN::CountedPtr<V1::ManagedProject>(new WbemProject<V1::ManagedProject>(std::move(session), id));
}

class WbemConnection : public V1::ManagedObjectConnection {
 public:
  explicit WbemConnection(Wbem::Target target) : session_(std::make_shared<Session>(Session{std::move(target)})) {}

  QN::CountedPtr<V1::ManagedObject> GetObject(const QN::UniString& name) override {
    if (name == V1::ManagedAuthenticatorNames::TheAuthenticator) {
      // The authenticator is not stored in the module, so nothing is searched, but the request is
      // admitted like one for other objects.
      session_->Run("GetObject", {name}, [](Server&, Module&) {});
      return QN::CountedPtr<V1::ManagedObject>(new WbemAuthenticator(session_));
    }
    enum class Found { Nothing, Project, Backup };
    QN::UniString id;
    ServerSim::Backup backup;
    // The search copies out an identifier or a backup under the lock, and the object is built
    // after Run returns. Projects are searched before backups.
    Found found = session_->Run("GetObject", {name}, [&](Server&, Module& module) {
      for (const ServerSim::Project& project : module.projects) {
        // Object names are matched as the management service does, without regard to case.
        if (V1::ManagedProjectNames::GetProjectName(project.id).Compare(name, QN::CaseInsensitive) == 0) {
          id = project.id;
          return Found::Project;
        }
      }
      for (const ServerSim::Backup& b : module.backups) {
        if (V1::ManagedProjectBackupNames::GetProjectBackupName(b.id).Compare(name, QN::CaseInsensitive) == 0) {
          backup = b;
          return Found::Backup;
        }
      }
      return Found::Nothing;
    });
    if (found == Found::Project) return MakeProject(session_, id, session_->target.moduleVersion);
    if (found == Found::Backup) return QN::CountedPtr<V1::ManagedObject>(new WbemBackup(session_, backup));
    // An unknown name gives null rather than an exception.
    return {};
  }

  bool IsClosed() const override { return session_->closed; }
  // Only sets the shared flag; no operation is admitted, so closing can't fail and may be
  // repeated.
  void Close() override { session_->closed = true; }

 private:
  std::shared_ptr<Session> session_;
};

class WbemConnectionFactory : public V1::ManagedObjectConnectionFactory {
 public:
  QN::CountedPtr<V1::ManagedObjectConnection> CreateConnection(const Orvane::Common::Containers::Properties& properties,
                                                               bool) override {
    using Keys = V1::ManagedObjectConnectionProperties;
    std::optional<Wbem::Target> target =
        Wbem::Connect(properties, Keys::ConnectionUrl, Keys::ConnectionPrincipal, Keys::ConnectionCredentials,
                      "ManagedObjects", &Wbem::ThrowManagedObjectFailure);
    // Null means that the URL leads to no management service; a refused login has already thrown
    // in Connect.
    if (!target) return {};
    return QN::CountedPtr<V1::ManagedObjectConnection>(new WbemConnection(std::move(*target)));
  }
};

}  // namespace

QN::CountedPtr<V1::ManagedObjectConnectionFactory> V1::ManagedObjectConnectionFactory::GetFactory(
    const QN::UniString& name) {
  // Made once, on the first call under any name, and shared by all callers.
  static const QN::CountedPtr<V1::ManagedObjectConnectionFactory> factory(new WbemConnectionFactory());
  return name == QN::UniString("WBEM") ? factory : QN::CountedPtr<V1::ManagedObjectConnectionFactory>();
}

}  // namespace Orvane::Server::Management
