#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <Orvane/Server/Management/V1/ManagedObjectConnection.hpp>
#include <QN/HashTable.hpp>
#include <QN/Lock.hpp>
#include <QN/Thread.hpp>
#include <QN/ThreadAnnotations.hpp>
#include <QN/UniString.hpp>
#include <VX/Button.hpp>
#include <VX/ButtonItemObserver.hpp>
#include <VX/ListBoxObserver.hpp>
#include <VX/PanelObserver.hpp>
#include <VX/PopUp.hpp>
#include <VX/PopUpObserver.hpp>
#include <VX/SingleSelListBox.hpp>
#include <VX/TabPage.hpp>
#include <VX/TextEdit.hpp>
#include <VX/TextEditObserver.hpp>

#include "ManagementCore/ProjectInterface.hpp"

namespace WR {
class IRollPanel;
}

namespace Orvane::Server::ManagementTool::GUI {

// The "Backups" page (32210) of the project settings of both server generations: the backups the server keeps
// of the project, read on a collector thread of its own when the page opens, and the operations an
// administrator queues on them: one new backup, one rollback (over the project or into a new project), and
// any number of keep, rename and delete operations. Nothing reaches the server while the dialog is open; the
// page's owner calls ExecuteChanges once after its dialog closed confirmed, and the queue is dropped with the
// page otherwise. "Schedule..." edits the record's backup schedule and keep-last count in place when the
// schedule dialog is confirmed; the owner writes the record.
//
// The page speaks the first generation of the managed-object interface whatever the server's generation.
// Each page has a table of its own, so it shows and applies only what it read and queued itself (a new backup
// queued before the list arrived is kept when it does); the filter, the sort column and the sort direction are
// class-wide and carry over to the next opening. A collector whose thread cannot start is logged, and the page
// goes on with an empty list, as when the collector cannot read the backups.
//
// Thread rules: user-interface thread only. HandOver: any thread.
class PSBackupsPage_13 : public VX::TabPage,
                         public VX::PanelObserver,
                         public VX::PopUpObserver,
                         public VX::TextEditObserver,
                         public VX::ListBoxObserver,
                         public VX::ButtonItemObserver {
 public:
  static constexpr VX::ResourceId kDialogId = 32210;
  enum Item : short {
    kFilterPopUp = 1,
    kNameEdit = 2,
    kBackupList = 3,
    kCreateButton = 4,
    kRollbackButton = 5,
    kKeepButton = 6,
    kDeleteButton = 7,
    kScheduleButton = 8,
  };
  // The list's columns, one per sort method.
  enum Column : short { kTimeColumn = 1, kNameColumn = 2, kStatusColumn = 3 };

  // The queued operation of a backup.
  enum Status : int32_t {
    kNoChange = 0,
    kCreate = 1,             // the new backup
    kRollbackOverwrite = 2,  // rollback over the project
    kRollbackAsNew = 3,      // rollback into a new project named by the item's name
    kKeep = 4,               // an automatic backup becomes a manual one
    kRename = 5,
    kDelete = 6,
  };
  // The entries of the filter pop-up.
  enum BackupListType : short { kAllBackups = 1, kAutomaticBackups = 2, kManualBackups = 3 };
  enum SortMethod : short { kByTime = 1, kByName = 2, kByStatus = 3 };
  // Editable: every operation; read-only: the list can be filtered and sorted.
  enum class OpenMode { Editable = 1, ReadOnly = 2 };

  static constexpr int32_t kAutomatic = 1;
  static constexpr int32_t kManual = 2;

  // One backup as the page shows and queues it.
  struct BackupItemData {
    QN::UniString id;
    QN::UniString name;  // for a rollback into a new project: the new project's name
    int32_t type = kManual;
    int64_t time = 0;  // seconds since 1970; 0 for the new backup
    Status status = kNoChange;
  };
  using BackupTable = QN::HashTable<QN::UniString, BackupItemData>;

  // Where the collector leaves the table it read and the page picks it up. The collector holds it by weak
  // reference, so a page destroyed first is never delivered to.
  //
  // Thread rules: any thread.
  class HandOver {
   public:
    // On the collector's thread: the table, complete before the page can see that it is there.
    void RefreshBackups(BackupTable backups) QN_EXCLUDES(lock_);
    // On the user-interface thread: the delivered table, once.
    std::optional<BackupTable> Take() QN_EXCLUDES(lock_);

   private:
    QN::Lock lock_;
    BackupTable backups_ QN_GUARDED_BY(lock_);
    std::atomic<bool> ready_{false};
  };

  // The page on `panel`'s tab control, or null for a null panel or a page that cannot be built (never throws).
  // REQUIRES: `project` outlives the page.
  static PSBackupsPage_13* Create(OVC::ProjectInterface& project, WR::IRollPanel* panel, OpenMode mode);

  // REQUIRES: `project` outlives the page.
  PSBackupsPage_13(OVC::ProjectInterface& project, const VX::TabControl& tabControl, OpenMode mode);
  ~PSBackupsPage_13() override;

  // The queue taken out of a page, with what applying it needs of the record: it no longer needs the page nor
  // the record, so it may be applied on another thread, also after both are gone.
  //
  // Thread rules: one thread at a time (a value type).
  class Changes {
   public:
    // Sends the queue to the server: the new backup first, then the other items in the order they were read;
    // an item whose backup is gone or whose operation fails is logged and the next one applied. When the new
    // backup fails, a rollback over the project is not sent (logged), since the project's present state would
    // be lost with no backup of it. Blocks on the server.
    void Apply();

   private:
    friend class PSBackupsPage_13;
    BackupTable queued_;
    QN::UniString projectId_;
    QN::UniString version_;
  };

  // Takes the queue out of the page and empties the table.
  Changes TakeChanges();
  // Applies the queue at once (TakeChanges().Apply()). The owner calls it, or applies what TakeChanges gave,
  // once, after its dialog closed confirmed.
  void ExecuteChanges();

  // An open managed-object connection to the current server's module `version`, or an empty reference when
  // none could be opened (logged).
  static QN::CountedPtr<Orvane::Server::Management::V1::ManagedObjectConnection> CreateConnection(
      const QN::UniString& version);
  // Closes `connection`, trying once more after a failure and ignoring the outcome.
  static void CloseConnection(Orvane::Server::Management::V1::ManagedObjectConnection& connection) noexcept;

  // The status column's text of each status (class-wide, filled again by every page). Built and destroyed
  // with the library's load-time objects.
  static void BuildStatusTexts(const char* row);
  // The id under which the queued new backup is kept ("NewBackup"), a load-time object too.
  static void BuildNewBackupId(const char* row);

 private:
  void PanelOpened(const VX::PanelOpenEvent& event) override;
  void PanelIdle(const VX::PanelIdleEvent& event) override;
  void PanelResized(const VX::PanelResizeEvent& event) override;
  void PopUpChanged(const VX::PopUpChangeEvent& event) override;
  void TextEditChanged(const VX::TextEditChangeEvent& event) override;
  void ListBoxSelectionChanged(const VX::ListBoxSelectionEvent& event) override;
  void ListBoxHeaderItemClicked(const VX::ListBoxHeaderItemClickEvent& event) override;
  short ListBoxHeaderItemResized(const VX::ListBoxHeaderItemResizeEvent& event) override;
  void ButtonClicked(const VX::ButtonClickEvent& event) override;

  void InitControls();
  void LayoutTabfields();
  void DisableControls();
  void DrawHeaderItemArrow();
  void FillBackups();
  void UpdateControlsStatus();
  void FillBackupList(const QN::UniString& selectId);
  void SortBackupList(QN::UniString selectId);
  void PlaceEditor(short row);
  // The selected row's item, or null.
  BackupItemData* GetSelectedItem();
  BackupItemData* GetBackupItemData(const QN::UniString& id);
  bool SortBefore(const QN::UniString& a, const QN::UniString& b);

  QN::UniString GetNewBackupName() const;
  bool ContainsBackup(const QN::UniString& name) const;
  void CreateBackup(const QN::UniString& name);
  void RollbackBackup(const QN::UniString& id);
  void KeepBackup(const QN::UniString& id);
  void DeleteBackup(const QN::UniString& id);
  void RenameBackup(const QN::UniString& id, const QN::UniString& name);
  void EditSchedule();
  bool IsEditable() const { return mode_ == OpenMode::Editable; }

  static BackupListType currentBackupListType;
  static SortMethod sortMethod;
  static bool sortAscending;

  OVC::ProjectInterface& project_;
  OpenMode mode_;
  BackupTable backups_;
  std::vector<QN::UniString> rowKeys_;  // the ids of the rows shown, in order: row n is key n - 1
  bool createQueued_ = false;
  bool rollbackQueued_ = false;
  std::array<short, 3> columnWidths_{};
  std::array<short, 3> minimumWidths_{};
  std::shared_ptr<HandOver> handOver_;
  std::unique_ptr<QN::Thread> collectorThread_;

  VX::PopUp filterPopUp_;
  VX::TextEdit nameEdit_;
  VX::SingleSelListBox list_;
  VX::Button createButton_;
  VX::Button rollbackButton_;
  VX::Button keepButton_;
  VX::Button deleteButton_;
  VX::Button scheduleButton_;
};

}  // namespace Orvane::Server::ManagementTool::GUI
