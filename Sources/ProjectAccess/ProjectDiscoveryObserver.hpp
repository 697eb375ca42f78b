#pragma once

#include <QN/TS/EventObserver.hpp>

namespace OVC {

// Told by project discovery when a table of found projects gained entries and when a scan finished. Every
// slot does nothing unless overridden.
//
// Thread rules: any thread. The notifications arrive on the user-interface thread.
class ProjectDiscoveryObserver : public QN::TS::EventObserver {
 public:
  ~ProjectDiscoveryObserver() override = default;

  virtual void LanProjectsChanged() {}
  virtual void WebProjectsChanged() {}
  virtual void LanProjectsScanFinished() {}
  virtual void WebProjectsScanFinished() {}
};

}  // namespace OVC
