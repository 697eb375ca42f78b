#pragma once

#include <cstdint>

#include <QN/TS/EventObserver.hpp>

namespace OVC {

// Told by the outbox when its list of unsent messages changed, on the user-interface thread. The outbox
// calls OutboxChanged, whose default calls the hook _OutboxChanged, so an observer may override either.
//
// Thread rules: any thread. The notification arrives on the user-interface thread.
class OutboxObserver : public QN::TS::EventObserver {
 public:
  enum VM : int32_t { vm = 0 };

  virtual void OutboxChanged() { _OutboxChanged(vm); }

 protected:
  OutboxObserver() = default;
  ~OutboxObserver() override = default;
  virtual void _OutboxChanged(VM) = 0;
};

}  // namespace OVC
