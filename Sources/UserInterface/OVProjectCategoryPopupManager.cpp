#include "UserInterface/OVProjectCategoryPopupManager.hpp"

#include <QN/Synchronized.hpp>

#include "Base/UIUtilities.hpp"
#include "ManagementCore/ServerConnectionManager.hpp"
#include "UserInterface/ProjectCategorySettingsDialog_13.hpp"

namespace Orvane::Server::ManagementTool::GUI {

namespace {

constexpr int16_t kManagementStrings = 32101;
constexpr int16_t kNoCategoryString = 9;
constexpr int16_t kNewCategoryString = 10;

}  // namespace

OVProjectCategoryPopupManager::OVProjectCategoryPopupManager(VX::PopUp& popUp, OVC::ProjectInterface* project)
    : popUp_(&popUp), project_(project) {
  FillCategoryNameList();
  FillPopup();
  popUp_->Attach(*this);
}

#if OVC_EARLIER_BUILD
OVProjectCategoryPopupManager::OVProjectCategoryPopupManager(const OVProjectCategoryPopupManager& other)
    : QN::EventSource(other), VX::PopUpObserver(), popUp_(other.popUp_), project_(other.project_) {
  QN::Synchronized source(other.lock_);
  QN::Synchronized hold(lock_);
  session_ = other.session_;
  names_ = other.names_;
  selectedName_ = other.selectedName_;
  readsBegun_ = other.readsBegun_;
  namesRead_ = other.namesRead_;
}
#endif

// The link to the pop-up ends with the observer's own links; the pop-up may be gone already.
OVProjectCategoryPopupManager::~OVProjectCategoryPopupManager() = default;

void OVProjectCategoryPopupManager::FillCategoryNameList() {
  Session session;
  uint64_t read = 0;
  {
    QN::Synchronized hold(lock_);
    if (project_ != nullptr) session_ = Core::ServerConnectionManager::GetInstance().GetProjectManager();
    if (session_.IsNull()) return;
    selectedName_ = project_ != nullptr ? project_->GetProjectCategory() : QN::UniString();
    session = session_;
    read = ++readsBegun_;
  }
  // Asked without the lock: a slow answer shows the waiting dialog, whose message loop may refresh this
  // manager again on this thread.
  QN::Array<QN::UniString> names;
  const bool answered = ReadNames(*session, names);
  QN::Synchronized hold(lock_);
  if (answered && read > namesRead_) {
    names_ = std::move(names);
    namesRead_ = read;
  } else if (!answered && read == readsBegun_) {
    names_.Clear();
  }
}

bool OVProjectCategoryPopupManager::ReadNames(Core::ProjectRepositoryManager& repository,
                                              QN::Array<QN::UniString>& names) {
  try {
    Core::ProjectRepositoryManager::CategoryList categories;
    if (!repository.GetCustomProjectCategories(categories)) return false;
    for (const auto& category : categories) names.Push(category.GetName());
    return true;
  } catch (...) {
    // The repository manager told the user.
    return false;
  }
}

void OVProjectCategoryPopupManager::FillPopup() {
  QN::Array<QN::UniString> names;
  QN::UniString selectedName;
  {
    QN::Synchronized hold(lock_);
    names = names_;
    selectedName = selectedName_;
  }
  // Filled without the lock: the pop-up may tell its observers, this manager among them.
  popUp_->DeleteAllItems();
  for (const QN::UniString& name : names) {
    const short item = popUp_->AppendItem(name);
    if (name == selectedName) popUp_->SelectItem(item);
  }
  popUp_->AppendSeparator();
  const short noCategory = popUp_->AppendItem(OVC::GetLibResIndString(kManagementStrings, kNoCategoryString));
  if (selectedName.IsEmpty()) popUp_->SelectItem(noCategory);
  popUp_->AppendItem(OVC::GetLibResIndString(kManagementStrings, kNewCategoryString));
}

void OVProjectCategoryPopupManager::SetProjectRepositoryManager(Session session) {
  QN::Synchronized hold(lock_);
  session_ = std::move(session);
}

QN::UniString OVProjectCategoryPopupManager::GetSelectedName() const {
  QN::Synchronized hold(lock_);
  return selectedName_;
}

void OVProjectCategoryPopupManager::PopUpChanged(const VX::PopUpChangeEvent& event) {
  if (event.GetSource() != popUp_) return;
  const short chosen = popUp_->GetSelectedItem();
  if (chosen == popUp_->GetItemCount()) {
    CreateCategory();
  } else {
    QN::Synchronized hold(lock_);
    const bool isName = chosen >= 1 && static_cast<size_t>(chosen) <= names_.GetSize();
    selectedName_ = isName ? names_[static_cast<size_t>(chosen - 1)] : QN::UniString();
  }
  NotifySelectionChanged();
}

void OVProjectCategoryPopupManager::CreateCategory() {
  // Kept as typed, whatever its characters, as the project's name is.
  QN::UniString chosen = OVC::GetLibResIndString(ProjectCategorySettingsDialog_13::kCreateStrings,
                                                 ProjectCategorySettingsDialog_13::kProposedName);
  ProjectCategorySettingsDialog_13 dialog(chosen, /*create=*/true);
  if (dialog.Invoke()) {
    Session session;
    {
      QN::Synchronized hold(lock_);
      selectedName_ = chosen;
      session = session_;
    }
    // Only a category the server now has joins the list; otherwise the name stays the choice alone. Asked
    // without the lock, as the read of the list.
    if (!session.IsNull() && CreateOnServer(*session, chosen)) {
      QN::Synchronized hold(lock_);
      if (!names_.Contains(chosen)) names_.Push(chosen);
    }
  }
  FillPopup();
}

bool OVProjectCategoryPopupManager::CreateOnServer(Core::ProjectRepositoryManager& repository,
                                                   const QN::UniString& name) {
  try {
    Core::ProjectRepositoryManager::Category existing;
    return !repository.FindCustomProjectCategory(name, existing) &&
           repository.InsertCustomProjectCategory(Core::ProjectRepositoryManager::Category(name));
  } catch (...) {
    // The repository manager told the user; the choice stays the name given.
    return false;
  }
}

void OVProjectCategoryPopupManager::NotifySelectionChanged() {
  NotifyObservers<OVProjectCategoryPopupManagerObserver>(
      [this](OVProjectCategoryPopupManagerObserver& observer) { observer.SelectionChanged(*this); });
}

}  // namespace Orvane::Server::ManagementTool::GUI
