#pragma once

#include <VX/EditDragSourceObserver.hpp>
#include <VX/EditDropTargetObserver.hpp>
#include <VX/Events.hpp>
#include <VX/ItemObserver.hpp>

namespace VX {

// Observer of text, password and multi-line edits. Every notification does nothing by default.
//
// Thread rules: user-interface thread only.
class TextEditObserver : public ItemObserver, public EditDragSourceObserver, public EditDropTargetObserver {
 public:
  virtual void TextEditChanged(const TextEditChangeEvent&) {}
  // A character is typed; set `denyChar` to keep it out of the edit.
  virtual void ItemCharEntered(const ItemCharEnterEvent&, bool* /*denyChar*/) {}
};

}  // namespace VX
