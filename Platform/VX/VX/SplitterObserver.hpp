#pragma once

#include <VX/Events.hpp>
#include <VX/ItemObserver.hpp>

namespace VX {

// Observer of splitters. Every notification does nothing by default.
//
// Thread rules: user-interface thread only.
class SplitterObserver : public ItemObserver {
 public:
  virtual void SplitterDragged(const SplitterDragEvent&) {}
};

}  // namespace VX
