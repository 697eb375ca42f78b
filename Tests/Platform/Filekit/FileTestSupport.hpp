#pragma once

#include <string>

#include <IO/Location.hpp>
#include <OVCTest/FileText.hpp>
#include <OVCTest/TempFolder.hpp>

namespace FilekitTest {

// A per-test folder with helpers to name and read files in it.
class Folder {
 public:
  IO::Location Root() const { return IO::LocationFromPath(QN::UniString(temp_.Path().string())); }
  IO::Location At(const char* relative) const {
    return IO::LocationFromPath(QN::UniString((temp_.Path() / relative).string()));
  }
  std::string PathOf(const char* relative) const { return (temp_.Path() / relative).string(); }
  std::string Read(const char* relative) const { return OVCTest::ReadFileText(PathOf(relative)); }
  void Write(const char* relative, const std::string& content) const {
    OVCTest::WriteFileText(PathOf(relative), content);
  }

 private:
  OVCTest::TempFolder temp_;
};

}  // namespace FilekitTest
