#pragma once

#include <VX/Events.hpp>
#include <VX/ItemObserver.hpp>
#include <VX/ListBoxDragSourceObserver.hpp>
#include <VX/ListBoxDropTargetObserver.hpp>

namespace VX {

// Observer of list boxes. Every notification does nothing by default.
//
// Thread rules: user-interface thread only.
class ListBoxObserver : public ItemObserver, public ListBoxDragSourceObserver, public ListBoxDropTargetObserver {
 public:
  virtual void ListBoxSelectionChanged(const ListBoxSelectionEvent&) {}
  virtual void ListBoxClicked(const ListBoxClickEvent&) {}
  virtual void ListBoxDoubleClicked(const ListBoxDoubleClickEvent&) {}
  virtual void ListBoxHeaderItemClicked(const ListBoxHeaderItemClickEvent&) {}
  // A header item was resized by the user; the answer is the width to keep (0: the new width).
  virtual short ListBoxHeaderItemResized(const ListBoxHeaderItemResizeEvent&) { return 0; }
};

}  // namespace VX
