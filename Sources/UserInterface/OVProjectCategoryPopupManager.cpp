#include "UserInterface/OVProjectCategoryPopupManager.hpp"

#include <QN/String.hpp>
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
}
#endif

// The link to the pop-up ends with the observer's own links; the pop-up may be gone already.
OVProjectCategoryPopupManager::~OVProjectCategoryPopupManager() = default;

void OVProjectCategoryPopupManager::FillCategoryNameList() {
  QN::Synchronized hold(lock_);
  if (project_ != nullptr) session_ = Core::ServerConnectionManager::GetInstance().GetProjectManager();
  if (session_.IsNull()) return;
  try {
    names_.Clear();
    selectedName_ = project_ != nullptr ? project_->GetProjectCategory() : QN::UniString();
    Core::ProjectRepositoryManager::CategoryList categories;
    if (session_->GetCustomProjectCategories(categories)) {
      for (const auto& category : categories) names_.Push(category.GetName());
    }
  } catch (...) {
    // The repository manager told the user; the list keeps what was read.
  }
}

void OVProjectCategoryPopupManager::FillPopup() {
  QN::Synchronized hold(lock_);
  popUp_->DeleteAllItems();
  for (const QN::UniString& name : names_) {
    const short item = popUp_->AppendItem(name);
    if (name == selectedName_) popUp_->SelectItem(item);
  }
  popUp_->AppendSeparator();
  const short noCategory = popUp_->AppendItem(OVC::GetLibResIndString(kManagementStrings, kNoCategoryString));
  if (selectedName_.IsEmpty()) popUp_->SelectItem(noCategory);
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
  QN::String name(OVC::GetLibResIndString(ProjectCategorySettingsDialog_13::kCreateStrings,
                                          ProjectCategorySettingsDialog_13::kProposedName));
  ProjectCategorySettingsDialog_13 dialog(name, /*create=*/true);
  if (dialog.Invoke()) {
    QN::Synchronized hold(lock_);
    selectedName_ = name.ToUniString();
    if (!session_.IsNull()) {
      try {
        Core::ProjectRepositoryManager::Category existing;
        // Only a category the server now has joins the list; otherwise the name stays the choice alone.
        if (!session_->FindCustomProjectCategory(selectedName_, existing) &&
            session_->InsertCustomProjectCategory(Core::ProjectRepositoryManager::Category(selectedName_))) {
          names_.Push(selectedName_);
        }
      } catch (...) {
        // The repository manager told the user; the choice stays the name given.
      }
    }
  }
  FillPopup();
}

void OVProjectCategoryPopupManager::NotifySelectionChanged() {
  NotifyObservers<OVProjectCategoryPopupManagerObserver>(
      [this](OVProjectCategoryPopupManagerObserver& observer) { observer.SelectionChanged(*this); });
}

}  // namespace Orvane::Server::ManagementTool::GUI
