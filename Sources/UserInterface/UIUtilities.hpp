#pragma once

#include <QN/UniString.hpp>

#include "ManagementCore/FileException.hpp"

// The small shared helpers of the library's interface: the library's own resources whatever module the host
// has made active, list boxes, and the texts of file failures.

namespace OVC::Inner {

// The path text of the file a file exception names; empty when it names none. Thread-safe.
QN::UniString GetFileExceptionPath(const Orvane::Server::ManagementTool::Core::FileException& exception);

}  // namespace OVC::Inner
