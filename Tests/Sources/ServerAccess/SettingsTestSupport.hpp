#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include <IO/FileSystem.hpp>
#include <IO/Location.hpp>
#include <OVCTest/FileText.hpp>
#include <OVCTest/TempFolder.hpp>
#include <OVCTest/WrittenDocument.hpp>
#include <QN/UniString.hpp>
#include <QN/XMLOChannel.hpp>

#include "ServerAccess/UserPasswordStore.hpp"

namespace SettingsTest {

// Points the special folders (the roaming profile folder among them, where the per-user password key and
// the client settings live) into a fresh temporary folder for the life of the object.
class SpecialFolders {
 public:
  SpecialFolders() {
    IO::fileSystem.SetSpecialLocationRoot(IO::LocationFromPath(QN::UniString(temp_.Path().string())));
  }
  ~SpecialFolders() { IO::fileSystem.SetSpecialLocationRoot(IO::Location()); }
  SpecialFolders(const SpecialFolders&) = delete;
  SpecialFolders& operator=(const SpecialFolders&) = delete;

  const std::filesystem::path& Root() const { return temp_.Path(); }

 private:
  OVCTest::TempFolder temp_;
};

// The store's password block as a whole document (coding needs the per-user key: see SpecialFolders).
inline std::string WrittenBlock(const Orvane::Server::ManagementTool::Core::UserPasswordStore& store) {
  return OVCTest::WrittenDocument([&store](QN::XMLOChannel& channel) { store.WriteToChannel_(&channel); });
}

}  // namespace SettingsTest
