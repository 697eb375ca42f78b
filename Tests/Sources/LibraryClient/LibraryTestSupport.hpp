#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <IO/FileSystem.hpp>
#include <IO/Location.hpp>
#include <IO/SystemCalls.hpp>
#include <OVCB/PasswordCoding.hpp>
#include <OVCTest/EndsWithoutWaiting.hpp>
#include <OVCTest/FileText.hpp>
#include <OVCTest/TempFolder.hpp>
#include <QN/Guid.hpp>
#include <ServerSim/Builder.hpp>
#include <ServerSim/World.hpp>

#include "LibraryClient/OrvaneLibraryDelta.hpp"

namespace LibraryTest {

using OVCTest::EndsWithoutWaiting;
using OVCTest::OpenWriteSide;

// While it lives, the folder `folder` is swapped for a symbolic link to `outside` right after the first lookup of
// the name `checked` in it (by its name in the open folder), as another local user could swap it between a check
// and the use that follows: the folder moves to `moved` and the link takes its name.
class FolderSwappedForALink : public IO::SystemCalls {
 public:
  FolderSwappedForALink(const std::filesystem::path& folder, std::string checked, std::filesystem::path outside,
                        std::filesystem::path moved)
      : folder_(std::filesystem::canonical(folder)),
        checked_(std::move(checked)),
        outside_(std::move(outside)),
        moved_(std::move(moved)),
        previous_(IO::SystemCalls::Install(this)) {}
  ~FolderSwappedForALink() override { IO::SystemCalls::Install(previous_); }
  FolderSwappedForALink(const FolderSwappedForALink&) = delete;
  FolderSwappedForALink& operator=(const FolderSwappedForALink&) = delete;

  int Fstatat(int folder, const char* name, struct stat* info, int flags) override {
    const int result = IO::SystemCalls::Fstatat(folder, name, info, flags);
    std::error_code error;
    if (name == checked_ &&
        std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(folder), error) == folder_ &&
        !swapped_.exchange(true)) {
      std::filesystem::rename(folder_, moved_);
      std::filesystem::create_directory_symlink(outside_, folder_);
    }
    return result;
  }
  bool Swapped() const { return swapped_.load(); }

 private:
  const std::filesystem::path folder_;
  const std::string checked_;
  const std::filesystem::path outside_;
  const std::filesystem::path moved_;
  std::atomic<bool> swapped_{false};
  IO::SystemCalls* previous_;
};

// The item ids of a change set's three lists, each in its order.
struct Lists {
  std::vector<std::string> added;
  std::vector<std::string> modified;
  std::vector<std::string> deleted;
  bool operator==(const Lists&) const = default;
};

inline void PrintTo(const Lists& lists, std::ostream* out) {
  for (const auto* list : {&lists.added, &lists.modified, &lists.deleted}) {
    *out << "{";
    for (const std::string& id : *list) *out << " " << id;
    *out << " } ";
  }
}

// The ids of one list of a change set, in order.
template <typename Item>
std::vector<std::string> Ids(const QN::PagedArray<Item, 8>& items) {
  std::vector<std::string> ids;
  for (const Item& item : items) ids.push_back(item.itemId.GetText().ToUtf8());
  return ids;
}

inline Lists ListsOf(const OVC::OrvaneLibraryDelta& delta) {
  using Delta = OVC::OrvaneLibraryDelta;
  QN::PagedArray<Delta::NewItem, 8> added;
  QN::PagedArray<Delta::ModifiedItem, 8> modified;
  QN::PagedArray<Delta::DeletedItem, 8> deleted;
  delta.GetNewItems(&added);
  delta.GetModifiedItems(&modified);
  delta.GetDeletedItems(&deleted);
  return {Ids(added), Ids(modified), Ids(deleted)};
}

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
