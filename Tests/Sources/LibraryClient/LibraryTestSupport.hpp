#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <IO/FileSystem.hpp>
#include <IO/Location.hpp>
#include <OVCB/PasswordCoding.hpp>
#include <OVCTest/EndsWithoutWaiting.hpp>
#include <OVCTest/FileText.hpp>
#include <OVCTest/TempFolder.hpp>
#include <QN/Guid.hpp>
#include <ServerSim/Builder.hpp>
#include <ServerSim/World.hpp>

namespace LibraryTest {

using OVCTest::EndsWithoutWaiting;
using OVCTest::OpenWriteSide;

// The library "Objects" of the fixture's server.
inline const QN::Guid kLibrary = QN::Guid::Parse("6B29FC40-CA47-1067-B31D-00DD010662DA");

// A server "srv1" (port 5678) with the users anna and bob and an empty library "Objects", special folders
// (and so the password key) under a temporary folder, and a local folder "local" there.
class LibraryTest : public ::testing::Test {
 protected:
  LibraryTest() : world_(std::make_unique<ServerSim::ScopedWorld>(Build(ServerSim::World::Builder()).Build())) {
    IO::fileSystem.SetSpecialLocationRoot(IO::LocationFromPath(QN::UniString(temp_.Path().string())));
    IO::fileSystem.CreateFolderTree(Local());
  }
  ~LibraryTest() override { IO::fileSystem.SetSpecialLocationRoot(IO::Location()); }

  // The fixture's world; a test that needs more items builds its own with this start.
  static ServerSim::World::Builder& Build(ServerSim::World::Builder&& builder) { return Build(builder); }
  static ServerSim::World::Builder& Build(ServerSim::World::Builder& builder) {
    return builder.Server("srv1", 5678)
        .User("anna", "pw")
        .User("bob", "pw2")
        .Library("Objects", kLibrary.ToUniString());
  }
  void Replace(ServerSim::World::Builder& builder) {
    world_.reset();
    world_ = std::make_unique<ServerSim::ScopedWorld>(builder.Build());
  }
  ServerSim::World& World() const { return **world_; }

  // An "orvane" location of the server for `user`, with the coded password.
  static IO::Location Server(const QN::UniString& user = "anna", const QN::UniString& password = "pw") {
    IO::Location location;
    location.SetScheme("orvane");
    location.SetHost("srv1");
    location.SetPort(5678);
    location.SetUserName(user);
    location.SetPassword(OVCB::CodePassword(password));
    return location;
  }

  IO::Location Path(const std::string& relative) const {
    return IO::LocationFromPath(QN::UniString((temp_.Path() / relative).lexically_normal().string()));
  }
  IO::Location Local(const std::string& relative = "") const {
    return relative.empty() ? Path("local") : Path("local/" + relative);
  }
  std::filesystem::path LocalPath(const std::string& relative) const { return temp_.Path() / "local" / relative; }
  void WriteLocal(const std::string& relative, const std::string& text) const {
    std::filesystem::create_directories(LocalPath(relative).parent_path());
    OVCTest::WriteFileText(LocalPath(relative), text);
  }
  std::optional<std::string> ReadLocal(const std::string& relative) const {
    if (!std::filesystem::exists(LocalPath(relative))) return std::nullopt;
    return OVCTest::ReadFileText(LocalPath(relative));
  }

  // The stored library, as committed.
  ServerSim::Library StoredLibrary() const {
    return *World().GetServer("srv1")->libraries.Find(kLibrary.ToUniString());
  }

  OVCTest::TempFolder temp_;
  std::unique_ptr<ServerSim::ScopedWorld> world_;
};

}  // namespace LibraryTest
