/*
 * Creates a uniquely named folder and deletes its tree on destruction.
 */
#include <OVCTest/TempFolder.hpp>

#include <cstdlib>
#include <string>
#include <system_error>

namespace OVCTest {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "ovctest-XXXXXX").string();
  // mkdtemp replaces the X's in pattern itself, so afterwards pattern holds the real path.
  if (mkdtemp(pattern.data()) == nullptr) throw std::system_error(errno, std::generic_category(), "mkdtemp");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace OVCTest
