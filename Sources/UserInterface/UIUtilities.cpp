/*
 * Converts a file exception's location to path text, skipping the conversion for an empty
 * location.
 */
#include "UserInterface/UIUtilities.hpp"

namespace OVC::Inner {

QN::UniString GetFileExceptionPath(const Orvane::Server::ManagementTool::Core::FileException& exception) {
  QN::UniString path;
  if (!exception.GetLocation().IsEmpty()) exception.GetLocation().ToPath(path);
  return path;
}

}  // namespace OVC::Inner
