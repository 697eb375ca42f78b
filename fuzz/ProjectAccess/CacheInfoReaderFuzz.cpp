#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <IO/Location.hpp>
#include <QN/Exceptions.hpp>

#include "ProjectAccess/CachedProjectInfo.hpp"

namespace {

// One cache folder for the whole run, in the temporary folder, removed when the run ends.
class TemporaryCacheFolder {
 public:
  TemporaryCacheFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "cacheinfo-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~TemporaryCacheFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TemporaryCacheFolder(const TemporaryCacheFolder&) = delete;
  TemporaryCacheFolder& operator=(const TemporaryCacheFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

const std::filesystem::path& CacheFolder() {
  static const TemporaryCacheFolder folder;
  return folder.Path();
}

}  // namespace

// Reads the bytes as a descriptor file, the way a cache folder is read when the register lists it: any
// outcome but a crash, a leak or a sanitizer report is fine. A huge "PermissionCount" must not allocate.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path& folder = CacheFolder();
  {
    std::ofstream file(folder / "CacheInfo.xml", std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  try {
    OVC::CachedProjectInfo descriptor(IO::LocationFromPath(QN::UniString(folder.string())));
    (void)descriptor.GetPermissions();
    (void)descriptor.GetProjectVersion();
  } catch (const QN::QNException&) {
    // FileOpenningError or ErrorReadingFile: what an unreadable descriptor gives.
  }
  return 0;
}
