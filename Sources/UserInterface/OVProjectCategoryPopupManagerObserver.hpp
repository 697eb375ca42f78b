#pragma once

#include <QN/EventObserver.hpp>

namespace Orvane::Server::ManagementTool::GUI {

class OVProjectCategoryPopupManager;

// Told whenever the user chose in a category pop-up, also when the choice stayed the same.
//
// Thread rules: user-interface thread only.
class OVProjectCategoryPopupManagerObserver : public QN::EventObserver {
 public:
  virtual void SelectionChanged(OVProjectCategoryPopupManager& manager) = 0;
};

}  // namespace Orvane::Server::ManagementTool::GUI
