#pragma once

#include <QN/Exceptions.hpp>

namespace IO::Socket {

using IOException = QN::IOException;

// A host name that does not resolve, or a text that is not an address.
QN_DECLARE_EXCEPTION(UnknownHostException, IOException, "IO::Socket::UnknownHostException");

}  // namespace IO::Socket
