#pragma once

#include <cstdint>

#include <QN/Runnable.hpp>

namespace OV {

// The base of the tasks that message actions hand out with their buttons (MailAction::GetActionItems): a
// runnable that carries the kind of action it performs. Type 1 marks an action that may still run after the
// message was answered or completed, or while the project is offline; 0 is the default.
//
// Thread rules: one thread at a time.
class Runnable : public QN::Runnable {
 public:
  Runnable() = default;
  explicit Runnable(uint32_t actionType) : actionType_(actionType) {}
  Runnable(const Runnable&) = default;
  Runnable& operator=(const Runnable&) = default;

  uint32_t GetActionType() const { return actionType_; }

 private:
  uint32_t actionType_ = 0;
};

}  // namespace OV
