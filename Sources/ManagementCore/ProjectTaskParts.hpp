#pragma once

#include <cstdint>
#include <utility>

#include <OVCB/OrvaneClient.hpp>
#include <Orvane/Protocol/ServerModuleInfo.hpp>
#include <Orvane/Server/Management/Exceptions.hpp>
#include <Orvane/Server/Management/V1/CustomProjectCategory.hpp>
#include <Orvane/Server/Management/V1/ProjectRepositoryProperties.hpp>
#include <QN/Array.hpp>
#include <QN/Exceptions.hpp>
#include <QN/Log.hpp>

#include "ManagementCore/CloseRepository.hpp"
#include "ManagementCore/ManagementAddress.hpp"
#include "ManagementCore/RepositoryTask.hpp"
#include "ManagementCore/RetryingRequest.hpp"
#include "ManagementCore/ServerConnectionManager.hpp"
#include "ManagementCore/TargetNotFoundException.hpp"

// What the project repository managers of both builds share in their request tasks: how an exception
// becomes a status, and the custom-category tasks, written over the task base a manager gives them (a
// RepositoryTask of its repository type, whose repository offers the category operations).
//
// Thread rules: any thread (as RepositoryTask).

namespace Orvane::Server::ManagementTool::Core {

// Whether `e` is a `Failure` (or derived from it).
template <typename Failure>
bool IsFailure(const QN::QNException& e) {
  return dynamic_cast<const Failure*>(&e) != nullptr;
}

// The status of a project request for `e` (logged already): not found 2, already exists 3, object not
// found 5, refused by the validator 6, interrupted 1; a failure of the repository itself 1, after the
// task's repository is closed (`closeFailed` logged when closing fails) and dropped; anything else 7.
template <typename Repository>
ServerConnectionManager::ErrorType ProjectTaskStatus(RepositoryTask<Repository>& task, const QN::QNException& e,
                                                     const QN::LogLine& closeFailed) {
  namespace Mgmt = Orvane::Server::Management;
  if (IsFailure<TargetNotFoundException>(e)) return ServerConnectionManager::TargetNotFound;
  if (IsFailure<Mgmt::ProjectRepositoryObjectAlreadyExistsException>(e)) {
    return ServerConnectionManager::ObjectAlreadyExists;
  }
  if (IsFailure<Mgmt::ProjectRepositoryObjectNotFoundException>(e)) {
    return ServerConnectionManager::ObjectNotFound;
  }
  if (IsFailure<Mgmt::ProjectRepositoryValidatorException>(e)) {
    return ServerConnectionManager::ValidationFailed;
  }
  if (IsFailure<QN::InterruptedException>(e)) return ServerConnectionManager::ConnectionFailure;
  if (IsFailure<Mgmt::ProjectRepositoryException>(e)) {
    QN::dbChannel.Print(e);
    CloseRepository(task.GetRepository(), closeFailed);
    task.SetRepository(typename RepositoryTask<Repository>::RepositoryRef());
    return ServerConnectionManager::ConnectionFailure;
  }
  return ServerConnectionManager::OtherError;
}

// The properties a repository factory connects with: the management address of the validated `host` at
// `port`, the user name and the password.
inline Orvane::Server::Management::V1::ProjectRepositoryProperties ProjectRepositoryConnection(
    const QN::UniString& host, uint16_t port, const QN::UniString& userName, const QN::UniString& password) {
  using Properties = Orvane::Server::Management::V1::ProjectRepositoryProperties;
  // The validation's own port answer is not used: the address names the module's port.
  uint16_t scratchPort = 0;
  const QN::UniString validatedHost =
      OVCB::OrvaneClient::GetValidatedHost(host, scratchPort, /*flag1=*/false, /*flag2=*/false);
  Properties properties;
  properties.SetProperty(Properties::ProjectRepositoryUrl, MakeManagementUrl(validatedHost, port));
  properties.SetProperty(Properties::ProjectRepositoryPrincipal, userName);
  properties.SetProperty(Properties::ProjectRepositoryCredentials, password);
  return properties;
}

// The parameters of a manager's last successful connection, and the reconnection with them.
struct StoredConnection {
  QN::UniString host;
  QN::UniString userName;
  QN::UniString password;
  bool factoryFlag = false;
  QN::PagedArray<Orvane::Protocol::ServerModuleInfo, 8> modules;

  // Calls `connect` (host, port as short, user name, password, factory flag) with the model port of each
  // stored module in turn until one succeeds; false without a call when nothing is stored. A copy is used:
  // a connection replaces what is stored.
  template <typename Connect>
  bool Reconnect(Connect connect) const {
    if (host.IsEmpty() || modules.IsEmpty()) return false;
    const StoredConnection stored = *this;
    for (const auto& module : stored.modules) {
      if (connect(stored.host, SignedPortValue(module.GetModelPort()), stored.userName, stored.password,
                  stored.factoryFlag)) {
        return true;
      }
    }
    return false;
  }
};

// Whether an insertion did what it wanted: it succeeded, or failed silently, or (`existingCounts`) the object
// existed already and the user declined the alert; never after a reconnection that failed.
inline bool InsertionDone(const RetryingRequest::Result& run, bool existingCounts) {
  switch (run.outcome) {
    case RetryingRequest::Outcome::Succeeded:
    case RetryingRequest::Outcome::Silent:
      return true;
    case RetryingRequest::Outcome::ResetFailed:
      return false;
    default:
      return existingCounts && run.status == ServerConnectionManager::ObjectAlreadyExists;
  }
}

using CustomProjectCategory = Orvane::Server::Management::V1::CustomProjectCategory;

// How the insertion of `category` is told: alone, the alert names the category; while merging a list
// (`merging`), it names none and a category that exists already is not told.
// REQUIRES: `category` outlives the request.
inline RetryingRequest::Options CategoryInsertionOptions(const CustomProjectCategory& category, bool merging) {
  RetryingRequest::Options options{.object = ServerConnectionManager::ProjectCategoryObject};
  if (merging) {
    options.silent = {ServerConnectionManager::ObjectAlreadyExists};
  } else {
    options.name = &category.GetName();
  }
  return options;
}

using CustomProjectCategoryList = QN::PagedArray<CustomProjectCategory, 8>;

// Lists every custom category into `categories`.
template <typename Base>
class GetCustomProjectCategoriesTask : public Base {
 public:
  using Base::Base;
  CustomProjectCategoryList categories;

 protected:
  void Execute() override {
    auto repository = this->RequireRepository();
    categories.Clear();
    repository->GetCustomProjectCategories(categories);
  }
};

// Finds a category by name into `result`; none found throws TargetNotFoundException.
template <typename Base>
class FindCustomProjectCategoryTask : public Base {
 public:
  FindCustomProjectCategoryTask(typename Base::RepositoryRef repository, const QN::UniString& name)
      : Base(std::move(repository)), name_(name) {}
  CustomProjectCategory result;

 protected:
  void Execute() override {
    if (!this->RequireRepository()->FindCustomProjectCategory(name_, result)) throw TargetNotFoundException();
  }

 private:
  QN::UniString name_;
};

enum class CategoryChange { Insert, Update, Delete };

// Inserts, updates or deletes one category.
template <typename Base>
class ChangeCustomProjectCategoryTask : public Base {
 public:
  ChangeCustomProjectCategoryTask(typename Base::RepositoryRef repository, CategoryChange change,
                                  const CustomProjectCategory& category,
                                  const CustomProjectCategory& updated = CustomProjectCategory())
      : Base(std::move(repository)), change_(change), category_(category), updated_(updated) {}

 protected:
  void Execute() override {
    auto repository = this->RequireRepository();
    switch (change_) {
      case CategoryChange::Insert:
        repository->InsertCustomProjectCategory(category_);
        break;
      case CategoryChange::Update:
        repository->UpdateCustomProjectCategory(category_, updated_);
        break;
      case CategoryChange::Delete:
        repository->DeleteCustomProjectCategory(category_);
        break;
    }
  }

 private:
  CategoryChange change_;
  CustomProjectCategory category_;
  CustomProjectCategory updated_;
};

}  // namespace Orvane::Server::ManagementTool::Core
