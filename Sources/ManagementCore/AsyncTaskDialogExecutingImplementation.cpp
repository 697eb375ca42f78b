/*
 * Decides, per calling thread, how a blocking server request is waited for and how its failure is
 * reported. ExecuteTask and ShowAlert each test for the main thread first: off it, the wait goes
 * to the base class and no alert appears. On it, the dialog runs the task, and a failure is mapped
 * by error kind, then by object kind, to an alert. One shared instance, which holds no data of its
 * own here, is handed to the core by the setter at the end.
 */
#include "ManagementCore/AsyncTaskDialogExecutingImplementation.hpp"

#include <QN/String.hpp>
#include <QN/Thread.hpp>
#include <VX/Alerts.hpp>

#include "Base/UIUtilities.hpp"
#include "ManagementCore/AsyncTaskDialog.hpp"

namespace Orvane::Server::ManagementTool::GUI {

namespace {

using Manager = Core::ServerConnectionManager;

constexpr int16_t kCannotConnectAlert = 32013;
constexpr int16_t kRemovedFromServerAlert = 32017;
constexpr int16_t kCustomPropertyExistsAlert = 32022;
constexpr int16_t kRoleExistsAlert = 32003;
constexpr int16_t kCategoryExistsAlert = 32016;
constexpr int16_t kCannotProcessAlert = 32018;
constexpr int16_t kTextsList = 32100;
constexpr int16_t kUserExistsText = 31;
constexpr int16_t kOkText = 24;
constexpr int16_t kObjectWordsList = 32102;

// An alert with one parameter text, converted to the alerts' 8-bit text.
void AlertWith(int16_t alertId, const QN::UniString& parameter) {
  // The converted text needs a named local: the pointer from ToCStr must stay valid while the
  // alert is using it.
  const QN::String text(parameter);
  OVC::LibResAlertParam(alertId, text.ToCStr(), nullptr, nullptr, nullptr);
}

void AlertObjectExists(Manager::ObjectType object, const QN::UniString* name) {
  switch (object) {
    case Manager::CustomPropertyObject:
      // Without a name there is nothing to fill the alert's parameter, so a null name means no
      // alert at all; the category case behaves alike, while the user and role cases ignore the
      // name.
      if (name != nullptr) AlertWith(kCustomPropertyExistsAlert, *name);
      return;
    case Manager::UserObject:
      VX::WarningAlert(OVC::GetLibResIndString(kTextsList, kUserExistsText), QN::UniString(),
                       OVC::GetLibResIndString(kTextsList, kOkText));
      return;
    case Manager::RoleObject:
      OVC::LibResAlert(kRoleExistsAlert);
      return;
    case Manager::ProjectCategoryObject:
      if (name != nullptr) AlertWith(kCategoryExistsAlert, *name);
      return;
    default:
      return;
  }
}

AsyncTaskDialogExecutingImplementation* DialogStrategy() {
  // Built on the first call and kept until the program ends, so the core can hold the bare pointer
  // without owning it.
  static AsyncTaskDialogExecutingImplementation strategy;
  return &strategy;
}

}  // namespace

bool AsyncTaskDialogExecutingImplementation::ExecuteTask(QN::CountedPtr<Core::AsyncTaskExecuting::Task> task,
                                                         QN::Executor* executor, uint32_t delayMs, Core::WaitEnd* end) {
  if (!QN::Thread::IsMain()) return UserAsyncTaskExecutingImplementation::ExecuteTask(task, executor, delayMs, end);
  AsyncTaskDialog dialog(task, delayMs, executor);
  const bool succeeded = dialog.Invoke();
  // The caller may pass null when the reason does not matter. The user's cancel is tested first,
  // so it is reported as such even if IsCancelled is true as well.
  if (end != nullptr) {
    *end = dialog.IsCancelledByUser() ? Core::WaitEnd::CancelledByUser
           : dialog.IsCancelled()     ? Core::WaitEnd::Cancelled
                                      : Core::WaitEnd::NotCancelled;
  }
  return succeeded;
}

int16_t AsyncTaskDialogExecutingImplementation::ShowAlert(Manager::ErrorType error, Manager::ObjectType object,
                                                          const QN::UniString* name) {
  if (!QN::Thread::IsMain()) return 0;
  switch (error) {
    case Manager::ConnectionFailure:
      return OVC::LibResAlert(kCannotConnectAlert);
    case Manager::TargetNotFound:
    case Manager::ObjectNotFound:
      // The enumerator's value doubles as the index into the word list, so the enum's order and
      // that list must change together. Objects outside the range show nothing.
      if (object >= Manager::CustomPropertyObject && object <= Manager::ProjectCategoryObject) {
        AlertWith(kRemovedFromServerAlert, OVC::GetLibResIndString(kObjectWordsList, static_cast<int16_t>(object)));
      }
      return 0;
    case Manager::ObjectAlreadyExists:
      AlertObjectExists(object, name);
      return 0;
    case Manager::ValidationFailed:
    case Manager::OtherError:
      OVC::LibResAlert(kCannotProcessAlert);
      return 0;
    default:
      return 0;
  }
}

void SetAsyncTaskDialogExecutingImplementationForCore() {
  Core::SetUserAsyncTaskExecutingImplementation(DialogStrategy());
}

}  // namespace Orvane::Server::ManagementTool::GUI
