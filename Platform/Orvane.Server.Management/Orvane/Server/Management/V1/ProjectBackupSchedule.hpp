#pragma once

#include <cstdint>

#include <QN/UniString.hpp>

namespace Orvane::Server::Management::V1 {

// When the server backs a project up on its own: from a start time (0: no fixed start) every repeat
// interval. Told apart by identifier.
//
// Thread rules: one thread at a time (a value type).
class ProjectBackupSchedule {
 public:
  const QN::UniString& GetId() const { return id_; }
  void SetId(const QN::UniString& id) { id_ = id; }
  int32_t GetStartTime() const { return startTime_; }
  void SetStartTime(int32_t time) { startTime_ = time; }
  uint32_t GetRepeatInterval() const { return repeatInterval_; }
  void SetRepeatInterval(uint32_t seconds) { repeatInterval_ = seconds; }

  bool Equals(const ProjectBackupSchedule& other) const {
    return id_ == other.id_ && startTime_ == other.startTime_ && repeatInterval_ == other.repeatInterval_;
  }
  bool operator==(const ProjectBackupSchedule& other) const { return id_ == other.id_; }
  uint32_t GenerateHashValue() const { return id_.GenerateHashValue(); }

 private:
  QN::UniString id_;
  int32_t startTime_ = 0;
  uint32_t repeatInterval_ = 3600;
};

}  // namespace Orvane::Server::Management::V1
