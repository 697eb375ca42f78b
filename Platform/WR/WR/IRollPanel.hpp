#pragma once

#include <QN/UniString.hpp>
#include <VX/Icon.hpp>

namespace VX {
class TabControl;
}

namespace WR {

// One panel of a roll-down surface: a title bar with a title and an icon over a tab control that holds the
// panel's page. The state says how the panel shows (kept, not interpreted: 1 and 3 are the ones in use).
//
// Thread rules: user-interface thread only.
class IRollPanel {
 public:
  virtual ~IRollPanel() = default;
  virtual QN::UniString GetTitle() const = 0;
  virtual void SetTitle(const QN::UniString& title) = 0;
  virtual VX::Icon GetIcon() const = 0;
  virtual void SetIcon(const VX::Icon& icon) = 0;
  virtual short GetState() const = 0;
  virtual void SetState(short state) = 0;
  virtual VX::TabControl& GetTabControl() = 0;
};

}  // namespace WR
