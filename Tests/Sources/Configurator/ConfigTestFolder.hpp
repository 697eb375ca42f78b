/*
 * Gives configuration tests a temporary folder of their own, addressing files by plain names that
 * are joined to its path.
 */
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include <IO/Location.hpp>
#include <OVCTest/FileText.hpp>
#include <OVCTest/TempFolder.hpp>
#include <QN/UniString.hpp>

namespace ConfiguratorTest {

// A per-test folder with helpers to name, read and write the files in it.
class Folder {
 public:
  const std::filesystem::path& Path() const { return temp_.Path(); }
  IO::Location At(const char* name) const { return IO::LocationFromPath(QN::UniString((Path() / name).string())); }
  std::string Read(const char* name) const { return OVCTest::ReadFileText(Path() / name); }
  void Write(const char* name, const std::string& content) const { OVCTest::WriteFileText(Path() / name, content); }
  // Follows links. The structure starts zeroed, so a missing file gives zeros instead of an error.
  struct stat Stat(const char* name) const {
    struct stat info {};
    ::stat((Path() / name).c_str(), &info);
    return info;
  }
  // Counts direct entries only; a subfolder counts as one, whatever it holds.
  size_t EntryCount() const {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(Path()), {}));
  }

 private:
  OVCTest::TempFolder temp_;
};

}  // namespace ConfiguratorTest
