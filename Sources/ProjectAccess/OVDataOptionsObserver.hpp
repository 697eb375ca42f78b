#pragma once

#include <QN/EventObserver.hpp>

namespace OVC {

// Told when the local data folder of the data options changed. The project register is the one observer.
//
// Thread rules: user-interface thread only.
class OVDataOptionsObserver : public QN::EventObserver {
 public:
  OVDataOptionsObserver() = default;
  ~OVDataOptionsObserver() override = default;

  // Does nothing by default.
  virtual void OVDataFolderChanged();
};

}  // namespace OVC
