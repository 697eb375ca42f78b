#pragma once

#include <VX/Events.hpp>
#include <VX/ItemObserver.hpp>
#include <VX/ListViewDragSourceObserver.hpp>
#include <VX/ListViewDropTargetObserver.hpp>

namespace VX {

// Observer of list views. Every notification does nothing by default.
//
// Thread rules: user-interface thread only.
class ListViewObserver : public ItemObserver, public ListViewDragSourceObserver, public ListViewDropTargetObserver {
 public:
  virtual void ListViewSelectionChanged(const ListViewSelectionEvent&) {}
  virtual void ListViewClicked(const ListViewClickEvent&) {}
  virtual void ListViewDoubleClicked(const ListViewDoubleClickEvent&) {}
};

}  // namespace VX
