#pragma once

#include <cstdint>

#include <QN/Array.hpp>
#include <QN/EventSource.hpp>
#include <QN/Lock.hpp>
#include <QN/UniString.hpp>
#include <VX/PopUp.hpp>
#include <VX/PopUpObserver.hpp>

#include "ManagementCore/ProjectInterface.hpp"
#include "ManagementCore/ProjectRepositoryManager.hpp"
#include "ManagementCore/ResourceSession.hpp"
#include "UserInterface/OVProjectCategoryPopupManagerObserver.hpp"

namespace Orvane::Server::ManagementTool::GUI {

// Makes a pop-up the chooser of a project's custom category: the server's categories, a separator, "No
// Category" and "New Category...", which asks for a name (ProjectCategorySettingsDialog_13) and creates the
// category on the server at once. Keeps the chosen name (empty: no category) and tells its observers after
// every choice. The categories are read through the project repository session it holds: with a record, the
// calling thread's session of the current server, taken anew by each FillCategoryNameList; without one, the
// session handed over with SetProjectRepositoryManager (none: the list stays empty, and a new category is
// only taken as the choice). No server request runs under the manager's lock, so a refresh from the message
// loop of a waiting dialog (a nested refresh) is safe. Of reads that overlap so, the newest one answered wins:
// an older answer arriving later is dropped. A failed read empties the list unless a newer read has begun;
// the repository manager tells the user.
//
// Thread rules: user-interface thread only.
class OVProjectCategoryPopupManager : public QN::EventSource, public VX::PopUpObserver {
 public:
  using Session = Core::ResourceSession<Core::ProjectRepositoryManager>;

  // Fills `popUp` from the server, with `project`'s category (null: none given) chosen, and watches it.
  // REQUIRES: `popUp` and `project` outlive the manager.
  OVProjectCategoryPopupManager(VX::PopUp& popUp, OVC::ProjectInterface* project);
#if OVC_EARLIER_BUILD
  // The earlier build's copy: the same pop-up and record, session, names read and choice, without observers
  // and without watching the pop-up, whose choices only the manager that filled it follows.
  OVProjectCategoryPopupManager(const OVProjectCategoryPopupManager& other);
#endif
  ~OVProjectCategoryPopupManager() override;

  // Reads the server's categories again, and takes the record's category (none without a record) as the
  // choice; does nothing without a session.
  void FillCategoryNameList();
  // Rebuilds the pop-up's entries from the names read and selects the choice.
  void FillPopup();
  void SetProjectRepositoryManager(Session session);
  QN::UniString GetSelectedName() const;

  void Attach(OVProjectCategoryPopupManagerObserver& observer) { QN::EventSource::Attach(observer); }
  void Detach(OVProjectCategoryPopupManagerObserver& observer) { QN::EventSource::Detach(observer); }

 private:
  void PopUpChanged(const VX::PopUpChangeEvent& event) override;
  // Asks for a new category's name and creates it on the server; the choice becomes the name given.
  void CreateCategory();
  void NotifySelectionChanged();
  // The names of `repository`'s categories; false when the server gave none.
  static bool ReadNames(Core::ProjectRepositoryManager& repository, QN::Array<QN::UniString>& names);
  // Whether `name` was new to `repository` and is now created there.
  static bool CreateOnServer(Core::ProjectRepositoryManager& repository, const QN::UniString& name);

  VX::PopUp* popUp_;
  OVC::ProjectInterface* project_;
  mutable QN::Lock lock_;
  Session session_ QN_GUARDED_BY(lock_);
  QN::Array<QN::UniString> names_ QN_GUARDED_BY(lock_);
  QN::UniString selectedName_ QN_GUARDED_BY(lock_);
  // Numbers the reads of the list as they begin; names_ holds the answer of read namesRead_.
  uint64_t readsBegun_ QN_GUARDED_BY(lock_) = 0;
  uint64_t namesRead_ QN_GUARDED_BY(lock_) = 0;
};

}  // namespace Orvane::Server::ManagementTool::GUI
