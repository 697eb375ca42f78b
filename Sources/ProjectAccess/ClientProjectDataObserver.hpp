#pragma once

#include <cstdint>

#include <QN/TS/EventObserver.hpp>

namespace OVC {

// Told, by the host's own implementation, which field of an OVC::ClientProjectData was changed to a new value.
//
// Thread rules: any thread. Called on the thread of the setter.
class ClientProjectDataObserver : public QN::TS::EventObserver {
 public:
  enum VM : int32_t { VMMarker = 0 };
  struct ChangedField {
    enum Value : int32_t {
      ServerName = 0,
      ServerPort = 1,
      UserName = 2,
      Password = 3,
      ProjectName = 4,
      ProjectDescription = 5,
      CategoryStatus = 6,
      TemplateLocation = 7,
    };
  };

  virtual void FieldChanged(VM, ChangedField::Value field) = 0;
};

}  // namespace OVC
