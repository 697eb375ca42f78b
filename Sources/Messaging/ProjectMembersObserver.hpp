#pragma once

#include <cstdint>

#include <QN/TS/EventObserver.hpp>

namespace OVC {

// Told by the project member list when its members changed, on the user-interface thread.
//
// Thread rules: any thread. The notification arrives on the user-interface thread.
class ProjectMembersObserver : public QN::TS::EventObserver {
 public:
  enum VM : int32_t { vm = 0 };

  ~ProjectMembersObserver() override = default;

  void ProjectMembersChanged() { _ProjectMembersChanged(vm); }

 protected:
  ProjectMembersObserver() = default;
  virtual void _ProjectMembersChanged(VM) = 0;
};

}  // namespace OVC
