#include "UserInterface/ProjectSettingsDialogBase.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <OVCB/LogException.hpp>
#include <Orvane/Server/Management/V1/ManagedObjectNames.hpp>
#include <Orvane/Server/Management/V1/ManagedProject.hpp>
#include <QN/Exceptions.hpp>
#include <QN/Log.hpp>
#include <QN/ScopeExit.hpp>
#include <VX/Alerts.hpp>
#include <VX/Button.hpp>
#include <VX/Icon.hpp>
#include <WR/IRollDownSurface.hpp>
#include <WR/RollDownModalDialog.hpp>

#include "Base/UIUtilities.hpp"
#include "ManagementCore/ProjectRecordStore.hpp"
#include "ManagementCore/ProjectRepositoryManager.hpp"
#include "ManagementCore/ServerConnectionManager.hpp"
#include "ManagementCore/UserAsyncTaskExecutingImplementation.hpp"
#include "ManagementCore/UserRepositoryManager.hpp"
#include "Messaging/UserUtils.hpp"
#include "UserInterface/PSBackupsPageDataCollector.hpp"
#include "UserInterface/PSBackupsPage_13.hpp"
#include "UserInterface/RunBehindWaitingDialog.hpp"

namespace Orvane::Server::ManagementTool::GUI {

namespace V1 = Orvane::Server::Management::V1;

namespace {

constexpr short kStrings = 32101;
constexpr short kOkString = 5;
constexpr short kCancelString = 6;
constexpr short kTitleString = 7;
constexpr short kDuplicateNameString = 15;
constexpr short kDuplicateNameButtonString = 16;
constexpr short kCreateString = 30;
constexpr short kNewProjectTitleString = 31;
constexpr short kOkItem = 1;

constexpr VX::ResourceId kForceLeaveAlert = 32041;
constexpr short kForceLeaveNow = 3;

const QN::LogLine kNewProjectFailed{"OVClient", QN::LogLevel::Error,
                                    "Project settings: the new project could not be made: %"};
const QN::LogLine kWriteFailed{"OVClient", QN::LogLevel::Error, "Project settings: the record was not written: %"};

// The managed-object path of the record's project: the first generation's own spelling, or the name the
// second generation's managed objects use.
QN::UniString ManagedProjectPath(const QN::UniString& id, bool firstGeneration) {
  return firstGeneration ? QN::UniString("project:") + id : V1::ManagedProjectNames::GetProjectName(id);
}

// Has the server make a new project from the record's project under the record's name, behind the waiting
// dialog; the new project's id, or empty when none was made (logged). Once asked, the server makes it whether
// anyone waits or not, so the wait is given up only before the request went out: a project made is never told
// as none.
QN::UniString CreateProjectOnServer(const OVC::ProjectInterface& record, bool firstGeneration) {
  auto newId = std::make_shared<QN::UniString>();
  const QN::UniString version = record.GetVersionString();
  const QN::UniString path = ManagedProjectPath(record.GetId(), firstGeneration);
  const QN::UniString name = record.GetName();
  RunUntilAnswered([newId, version, path, name](SendPermit& permit) {
    QN::CountedPtr<V1::ManagedObjectConnection> connection = PSBackupsPage_13::CreateConnection(version);
    if (!connection) return;
    QN::ScopeExit close([&connection] { PSBackupsPage_13::CloseConnection(*connection); });
    try {
      QN::CountedPtr<V1::ManagedProject> source = FindManagedObject<V1::ManagedProject>(*connection, path);
      if (!permit.Send()) return;
      QN::CountedPtr<V1::ManagedProject> created = source->CreateProjectFrom(name);
      if (!created) QN_THROW(QN::NullReferenceException, "No new project.");
      *newId = created->GetProjectId();
    } catch (const QN::QNException& e) {
      QN::logger.Write(kNewProjectFailed, e.GetMessage());
    }
  });
  return *newId;
}

// The new project's record as the server made it, with the edited settings put onto it.
void PutSettingsOnto(OVC::ProjectInterface& created, const OVC::ProjectInterface& edited, const QN::UniString& newId,
                     bool firstGeneration) {
  if (firstGeneration) {
    created = edited;
    created.SetId(newId);
    created.SetUnwrittenSettings(/*unwritten=*/false);
    return;
  }
  created.SetDescription(edited.GetDescription());
  created.SetPassword(edited.GetPassword());
  created.SetStatus(edited.GetStatus());
  created.SetMembers(edited.GetMembers());
  created.SetBackupSchedules(edited.GetBackupSchedules());
  created.SetMaxBackupCounter(edited.GetMaxBackupCounter());
  created.SetProjectCategory(edited.GetProjectCategory());
}

// Puts onto `current` the entries that `edited` added, changed or removed against `opened`; the other entries of
// `current` stay as they are. Entries are told apart by their key (member id, schedule id).
template <typename Entry>
void PutEntryChangesOnto(QN::HashSet<Entry>& current, const QN::HashSet<Entry>& opened,
                         const QN::HashSet<Entry>& edited) {
  for (const Entry& entry : opened) {
    if (!edited.Contains(entry)) current.Delete(entry);
  }
  for (const Entry& entry : edited) {
    const Entry* before = opened.Find(entry);
    if (before != nullptr && before->Equals(entry)) continue;
    current.Delete(entry);
    current.Add(entry);
  }
}

// Puts onto `current`, the server's record as it is now, what the dialog changed: each setting in which `edited`
// differs from `opened` (the record as the dialog opened on it), members and backup schedules entry by entry.
// What the dialog left alone keeps the server's value; where both changed a setting, the dialog's wins.
void PutChangesOnto(OVC::ProjectInterface& current, const OVC::ProjectInterface& opened,
                    const OVC::ProjectInterface& edited) {
  if (edited.GetName() != opened.GetName()) current.SetName(edited.GetName());
  if (edited.GetDescription() != opened.GetDescription()) current.SetDescription(edited.GetDescription());
  if (edited.GetPassword() != opened.GetPassword()) current.SetPassword(edited.GetPassword());
  if (edited.GetStatus() != opened.GetStatus()) current.SetStatus(edited.GetStatus());
  if (edited.GetProjectCategory() != opened.GetProjectCategory()) {
    current.SetProjectCategory(edited.GetProjectCategory());
  }
  if (edited.GetMaxBackupCounter() != opened.GetMaxBackupCounter()) {
    current.SetMaxBackupCounter(edited.GetMaxBackupCounter());
  }
  PutEntryChangesOnto(current.GetMembers(), opened.GetMembers(), edited.GetMembers());
  PutEntryChangesOnto(current.GetBackupSchedules(), opened.GetBackupSchedules(), edited.GetBackupSchedules());
}

// Behind the waiting dialog: reads the server's current record of project `id` from the repository of the
// edited record's module, has `change` put the dialog's settings onto it, and writes it. Once the write was
// sent the wait is not given up (the server applies it whether anyone waits or not), so a record written is
// never told as not written. True when the server took the record, which then goes into `written`; false
// (logged) when no repository of the module is connected, the wait was given up before the write was sent, the
// record could not be read, or the write failed.
bool WriteOntoCurrentRecord(const OVC::ProjectInterface& edited, const QN::UniString& id,
                            const std::function<void(OVC::ProjectInterface& current)>& change,
                            OVC::ProjectInterface& written) {
  std::shared_ptr<Core::ProjectRecordStore> store;
  try {
    store = Core::ServerConnectionManager::GetInstance().GetProjectManager()->GetRecordStore(edited);
    if (store == nullptr) QN_THROW(QN::NullReferenceException, "No repository of the record's module.");
  } catch (const QN::QNException& e) {
    QN::logger.Write(kWriteFailed, e.GetMessage());
    return false;
  } catch (...) {
    OVCB::CheckUnidentifiedException();
    return false;
  }
  auto outcome = std::make_shared<std::optional<OVC::ProjectInterface>>();
  const bool answered = RunUntilAnswered([store, id, change, outcome](SendPermit& permit) {
    try {
      OVC::ProjectInterface current;
      if (!store->Read(id, current)) QN_THROW(QN::NullReferenceException, "Project not found.");
      change(current);
      if (permit.Send() && store->Update(current)) *outcome = std::move(current);
    } catch (const QN::QNException& e) {
      QN::logger.Write(kWriteFailed, e.GetMessage());
    } catch (...) {
      OVCB::CheckUnidentifiedException();
    }
  });
  if (!answered || !outcome->has_value()) return false;
  written = **outcome;
  return true;
}

}  // namespace

ProjectSettingsDialogBase::ProjectSettingsDialogBase(bool valid, OVC::ProjectInterface& project, DialogType type)
    : built_(valid), project_(&project), opened_(project), type_(type) {}

void ProjectSettingsDialogBase::PanelCloseRequested(const VX::PanelCloseRequestEvent&, bool*) {}

QN::String ProjectSettingsDialogBase::OkText(DialogType type) {
  return QN::String(OVC::GetLibResIndString(kStrings, type == ProjectSettings ? kOkString : kCreateString));
}

QN::String ProjectSettingsDialogBase::CancelText() {
  return QN::String(OVC::GetLibResIndString(kStrings, kCancelString));
}

ProjectSettingsDialogBase::PanelPlan ProjectSettingsDialogBase::BackupsPanel(std::unique_ptr<PSBackupsPage_13>& page,
                                                                             OpenMode mode) {
  const auto pageMode = PageOpenMode<PSBackupsPage_13::OpenMode>(mode);
  return {kBackupsTitle, kBackupsIcon, kRolledState, [this, &page, pageMode](WR::IRollPanel* panel) {
            page.reset(PSBackupsPage_13::Create(*project_, panel, pageMode));
            return page != nullptr;
          }};
}

void ProjectSettingsDialogBase::BuildPanels(WR::RollDownModalDialog& dialog, std::initializer_list<PanelPlan> plans,
                                            OpenMode mode) {
  WR::IRollDownSurface* surface = dialog.GetRollDownSurface();
  WR::IRollPanelGroup* group = surface != nullptr ? surface->GetPanelGroup() : nullptr;
  built_ = built_ && group != nullptr;
  if (built_) dialog.SetTitle(OVC::GetLibResIndString(kStrings, kTitleString));
  for (const PanelPlan& plan : plans) {
    if (!built_) break;
    WR::IRollPanel* panel = group->CreatePanel();
    if (panel == nullptr) {
      built_ = false;
      break;
    }
    panel->SetTitle(OVC::GetLibResIndString(kStrings, plan.title));
    panel->SetIcon(VX::Icon(plan.icon, OVC::GetLibResModule()));
    panel->SetState(plan.state);
    built_ = plan.makePage(panel);
  }
  if (built_) surface->ShowGroup(group);
  dialog.Attach(static_cast<VX::PanelObserver&>(*this));
  if (mode != Editable) VX::Button(dialog, kOkItem).Disable();
}

bool ProjectSettingsDialogBase::AcceptConfirmedClose(const MemberChanges& changes) {
  forceOut_.Clear();
  return IsNameAccepted() && ChooseUsersToForceOut(changes);
}

bool ProjectSettingsDialogBase::IsNameAccepted() {
  // Like a category, a project needs a name; the pages leave telling it to the empty field.
  if (project_->GetName().IsEmpty()) return false;
  try {
    // Only projects of the edited record's module compete for its name: the lookup is made with a record of
    // that module (a copy, which the lookup fills only when it finds one).
    OVC::ProjectInterface found = *project_;
    if (!Core::ServerConnectionManager::GetInstance().GetProjectManager()->FindProject(project_->GetName(), found)) {
      return true;
    }
    if (type_ == ProjectSettings && found.GetId() == project_->GetId()) return true;
    VX::WarningAlert(OVC::GetLibResIndString(kStrings, kDuplicateNameString), QN::UniString(),
                     OVC::GetLibResIndString(kStrings, kDuplicateNameButtonString));
  } catch (...) {
  }
  return false;
}

bool ProjectSettingsDialogBase::ChooseUsersToForceOut(const MemberChanges& changes) {
  if (!changes.changed || OVC::LibResAlert(kForceLeaveAlert) != kForceLeaveNow) return true;
  if (!changes.everyone) {
    forceOut_ = changes.modified;
    return true;
  }
  try {
    Core::UserRepositoryManager::List<Core::UserRepositoryManager::User> users;
    Core::ServerConnectionManager::GetInstance().GetUserManager()->GetUsers(users);
    for (const Core::UserRepositoryManager::User& user : users) forceOut_.Add(user.GetLoginName());
    return true;
  } catch (...) {
    forceOut_.Clear();
    return false;
  }
}

bool ProjectSettingsDialogBase::RunAndWrite(WR::RollDownModalDialog& dialog, Generation generation,
                                            PSBackupsPage_13* backupsPage, QN::UniString& newId) {
  newId.Clear();
  if (!built_) return false;
  if (type_ == NewProjectSettings) dialog.SetTitle(OVC::GetLibResIndString(kStrings, kNewProjectTitleString));
  if (!dialog.Invoke()) return false;
  // Written after the queue only: a queue still running when its wait ended (given up or refused) could
  // otherwise meet the record and the forced logouts at the server.
  if (backupsPage != nullptr &&
      !RunBehindWaitingDialog([changes = backupsPage->TakeChanges()]() mutable { changes.Apply(); })) {
    TellNotWritten();
    return false;
  }
  OVC::ProjectInterface written;
  if (!WriteRecord(generation, newId, written)) return false;
  if (!forceOut_.IsEmpty()) UserUtils::Instance().ForceUsersLogoutFromProject(forceOut_, written);
  return true;
}

bool ProjectSettingsDialogBase::WriteRecord(Generation generation, QN::UniString& newId,
                                            OVC::ProjectInterface& written) {
  const bool firstGeneration = generation == Generation::First;
  const OVC::ProjectInterface edited = *project_;
  QN::UniString id = edited.GetId();
  std::function<void(OVC::ProjectInterface&)> change = [opened = opened_, edited, id,
                                                        firstGeneration](OVC::ProjectInterface& current) {
    // Settings that a new project made from the record did not take are edits too, which no comparison with
    // the record as the dialog opened on it shows: they go onto the project as the new-project mode puts them.
    if (edited.HasUnwrittenSettings()) PutSettingsOnto(current, edited, id, firstGeneration);
    PutChangesOnto(current, opened, edited);
  };
  if (type_ != ProjectSettings) {
    newId = CreateProjectOnServer(edited, firstGeneration);
    if (newId.IsEmpty()) return false;
    // The project exists from here on, whatever becomes of its settings: the caller's record names it, so that
    // the caller learns of it and a second attempt writes onto it instead of meeting its name as taken.
    project_->SetId(newId);
    id = newId;
    change = [edited, id, firstGeneration](OVC::ProjectInterface& created) {
      PutSettingsOnto(created, edited, id, firstGeneration);
    };
  }
  if (WriteOntoCurrentRecord(edited, id, change, written)) {
    project_->SetUnwrittenSettings(/*unwritten=*/false);
    return true;
  }
  // A project made is one the record names, without the settings the record shows.
  if (type_ != ProjectSettings) project_->SetUnwrittenSettings(/*unwritten=*/true);
  // The window is gone: unless the failure is told, the confirmed settings are lost without the user knowing.
  TellNotWritten();
  return false;
}

void ProjectSettingsDialogBase::TellNotWritten() {
  Core::GetUserAsyncTaskExecutingImplementation()->ShowAlert(Core::ServerConnectionManager::OtherError,
                                                             Core::ServerConnectionManager::ProjectObject, nullptr);
}

}  // namespace Orvane::Server::ManagementTool::GUI
