/*
 * Reads and writes whole files in binary mode, so line ends stay untranslated; a file that cannot
 * be opened for writing raises no error.
 */
#include <OVCTest/FileText.hpp>

#include <fstream>
#include <iterator>

namespace OVCTest {

std::string ReadFileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileText(const std::filesystem::path& path, std::string_view content) {
  std::ofstream(path, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
}

}  // namespace OVCTest
