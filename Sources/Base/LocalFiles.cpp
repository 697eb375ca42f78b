#include "Base/LocalFiles.hpp"

#include <IO/File.hpp>
#include <IO/FileSystem.hpp>
#include <IO/Name.hpp>
#include <QN/Exceptions.hpp>

namespace Orvane::Server::ManagementTool::Core {

IO::Location GetRoamingProfileFolderLocation() {
  IO::Location location;
  if (IO::fileSystem.GetSpecialLocation(IO::FileSystem::RoamingFolder, location) != 0) return IO::Location();
  if (location.AppendLocalName(IO::Name("Brassvane")) != 0) return IO::Location();
  return location;
}

bool FileExist(const IO::Location& location) {
  try {
    IO::File file(location, IO::File::CheckOnly);
    return file.GetStatus() == 0;
  } catch (const QN::QNException&) {
    return false;
  }
}

}  // namespace Orvane::Server::ManagementTool::Core
