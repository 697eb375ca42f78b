/*
 * Supplies the scheme text as a new string each call.
 */
#include "Base/OrvaneURLScheme.hpp"

namespace OVC {

QN::UniString GetOrvaneURLScheme() { return QN::UniString("orvane"); }

}  // namespace OVC
