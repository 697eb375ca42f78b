#pragma once

#include <WR/IRollPanel.hpp>

namespace WR {

// An ordered group of panels of a roll-down surface.
class IRollPanelGroup {
 public:
  virtual ~IRollPanelGroup() = default;
  // Adds a panel at the end of the group; null when no panel can be made.
  virtual IRollPanel* CreatePanel() = 0;
  virtual short GetPanelCount() const = 0;
  // Panel `index` (1-based), or null.
  virtual IRollPanel* GetPanel(short index) const = 0;
};

}  // namespace WR
