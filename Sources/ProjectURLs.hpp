#pragma once

#include <QN/UniString.hpp>

namespace OVC {

// The URL scheme of every shared-project location: "orvane". Thread-safe.
QN::UniString GetOrvaneURLScheme();

}  // namespace OVC
