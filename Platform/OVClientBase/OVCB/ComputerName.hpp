#pragma once

#include <cstddef>

#include <QN/UniString.hpp>

namespace OVCB {

// This computer's name as the operating system reports it, copied into a buffer of `capacity` UTF-16 units
// with its terminating null. Returns false, and leaves `name` as it was, when the name does not fit. The
// stand-in answers with the simulated world's client machine (ServerSim::ClientMachine::computerName).
//
// Thread rules: any thread.
bool GetComputerName(QN::UniString& name, size_t capacity);

}  // namespace OVCB
