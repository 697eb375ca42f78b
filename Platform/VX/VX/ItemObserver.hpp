#pragma once

#include <QN/EventObserver.hpp>
#include <QN/UniString.hpp>
#include <VX/Events.hpp>

namespace VX {

// Observer of an item. Every item observer interface derives from it, so one override of
// ItemToolTipRequested in a dialog answers for all of its item observer bases. Every notification does
// nothing by default.
//
// Thread rules: user-interface thread only.
class ItemObserver : public QN::EventObserver {
 public:
  // The pointer rests on the item. Put the tooltip into `toolTip`; leaving it empty shows the item's own.
  virtual void ItemToolTipRequested(const ItemHelpEvent&, QN::UniString* /*toolTip*/) {}
  virtual void ItemFocusStarted(const ItemFocusEvent&) {}
  virtual void ItemFocusEnded(const ItemFocusEvent&) {}
};

}  // namespace VX
