#pragma once

#include <QN/Exceptions.hpp>

namespace Communication {

using QN::IOException;

// The server cannot be reached: nobody answers at the address, or the connection broke.
QN_DECLARE_EXCEPTION(CommunicationException, IOException, "Communication::CommunicationException");

}  // namespace Communication
