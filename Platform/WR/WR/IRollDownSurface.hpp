#pragma once

#include <WR/IRollPanelGroup.hpp>

namespace WR {

// The area of a roll-down dialog that shows panel groups, one group at a time.
class IRollDownSurface {
 public:
  virtual ~IRollDownSurface() = default;
  // The surface's group (made on first use).
  virtual IRollPanelGroup* GetPanelGroup() = 0;
  virtual void ShowGroup(IRollPanelGroup* group) = 0;
  virtual IRollPanelGroup* GetShownGroup() const = 0;
  virtual short GetGroupCount() const = 0;
  virtual IRollPanelGroup* GetGroup(short index) const = 0;
  // A panel the surface keeps apart from its groups, or null (this stand-in keeps none).
  virtual IRollPanel* GetSeparatePanel() const = 0;
};

}  // namespace WR
