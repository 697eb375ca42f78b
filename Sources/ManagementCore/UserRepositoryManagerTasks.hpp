#pragma once

#include <utility>

#include <QN/UniString.hpp>

#include "ManagementCore/ConnectionTask.hpp"
#include "ManagementCore/TargetNotFoundException.hpp"
#include "ManagementCore/UserRepositoryManager.hpp"
#include "ManagementCore/UserRepositorySnapshot.hpp"

// The request tasks of UserRepositoryManager, one template per shape of request, each made for one kind of
// object by the repository operation it calls. A task works on its own copies of the arguments; every task
// but the connection task throws QN::NullReferenceException "Null reference." without a repository.
//
// Thread rules: any thread (as RequestTask: built and read by the caller, run on the worker).

namespace Orvane::Server::ManagementTool::Core {

// Reads the whole list of one kind; each run starts from an empty list.
template <typename Record, uint32_t (UserRepositoryManager::Repository::*getAll)(UserRepositoryManager::List<Record>&)>
class UserRepositoryManager::ListTask : public ParentTask {
 public:
  using ParentTask::ParentTask;
  List<Record> list;

 protected:
  void Execute() override {
    auto repository = RequireRepository();
    list.Clear();
    (repository.Get()->*getAll)(list);
  }
};

// Gets or finds one object by its key; finding nothing throws TargetNotFoundException.
template <typename Record, bool (UserRepositoryManager::Repository::*lookUp)(const QN::UniString&, Record&)>
class UserRepositoryManager::LookupTask : public ParentTask {
 public:
  LookupTask(RepositoryRef repository, const QN::UniString& key) : ParentTask(std::move(repository)), key_(key) {}
  Record record;

 protected:
  void Execute() override {
    auto repository = RequireRepository();
    if (!(repository.Get()->*lookUp)(key_, record)) throw TargetNotFoundException();
  }

 private:
  QN::UniString key_;
};

// Inserts, updates or deletes one object.
template <typename Record, void (UserRepositoryManager::Repository::*change)(const Record&)>
class UserRepositoryManager::ChangeTask : public ParentTask {
 public:
  ChangeTask(RepositoryRef repository, const Record& record) : ParentTask(std::move(repository)), record_(record) {}

 protected:
  void Execute() override {
    auto repository = RequireRepository();
    (repository.Get()->*change)(record_);
  }

 private:
  Record record_;
};

class UserRepositoryManager::UpdateCustomPropertyTask : public ParentTask {
 public:
  UpdateCustomPropertyTask(RepositoryRef repository, const CustomPropertyDefinition& old,
                           const CustomPropertyDefinition& updated)
      : ParentTask(std::move(repository)), old_(old), updated_(updated) {}

 protected:
  void Execute() override { RequireRepository()->UpdateCustomPropertyDefinition(old_, updated_); }

 private:
  CustomPropertyDefinition old_;
  CustomPropertyDefinition updated_;
};

// Inserts a new role with a fresh identifier, the given name, and the source's flag and permissions.
class UserRepositoryManager::DuplicateRoleTask : public ParentTask {
 public:
  DuplicateRoleTask(RepositoryRef repository, const Role& source, const QN::UniString& name)
      : ParentTask(std::move(repository)), source_(source), name_(name) {}

 protected:
  void Execute() override;

 private:
  Role source_;
  QN::UniString name_;
};

// Merges a copy of the caller's source repository into the task's repository. The copy is taken when the
// task is made, on the caller's thread, and serves every run of the task ("Try again" repeats it), so the
// task never touches the caller's source. The maps are the task's own, read once it succeeded.
class UserRepositoryManager::MergeTask : public ParentTask {
 public:
  // Reads the four lists of `source` here; its failures reach the caller.
  MergeTask(RepositoryRef repository, const Repository& source, const MergeResolution& resolution);

  IdentifierMap groupMap;
  IdentifierMap roleMap;
  IdentifierMap userMap;

 protected:
  void Execute() override;

 private:
  UserRepositorySnapshot source_;
  MergeResolution resolution_;
};

// Connects to the user repository of a server and keeps it as the task's repository (empty until then); an
// abandoned task closes what it connects.
class UserRepositoryManager::SetConnectionTask : public ConnectionTask<ParentTask> {
 public:
  SetConnectionTask(const QN::UniString& host, short port, const QN::UniString& userName, const QN::UniString& password,
                    bool factoryFlag);
  // Off the user-interface thread the manager runs the task on the calling thread.
  using ParentTask::RunTask;

 protected:
  void Execute() override;

 private:
  QN::UniString host_;
  short port_;
  QN::UniString userName_;
  QN::UniString password_;
  bool factoryFlag_;
};

}  // namespace Orvane::Server::ManagementTool::Core
