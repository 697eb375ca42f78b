#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <IO/FileSystem.hpp>
#include <IO/Location.hpp>
#include <OVCB/PasswordCoding.hpp>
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

// A password block as a newer release keeps it (DataVersion 2): this release's users and passwords with
// elements of that release's own at each level, a key name before the users and a note after them, a role in
// each user and when each server password was last used. An empty role or time is not written (a user or
// password this release added has none).
struct NewerBlock {
  struct ServerPassword {
    QN::UniString password;
    QN::UniString server;
    QN::UniString lastUsed;
  };
  struct User {
    QN::UniString name;
    QN::UniString defaultPassword;
    QN::UniString role;
    std::vector<ServerPassword> servers;
  };
  std::vector<User> users;
  QN::UniString keyName = "user-key-2";
  QN::UniString note = "kept by a newer release";

  // Writes the block as that release does, passwords coded (coding needs the per-user key: see SpecialFolders).
  void Write(QN::XMLOChannel& channel) const {
    channel.StartElement("UserPasswordArray");
    channel.WriteUInt16("DataVersion", 2);
    channel.WriteText("KeyName", keyName);
    channel.WriteUInt32("Size", static_cast<uint32_t>(users.size()));
    for (const User& user : users) {
      channel.StartElement("Item");
      channel.WriteText("UserName", user.name);
      channel.WriteText("DefaultPassword", OVCB::CodePassword(user.defaultPassword));
      if (!user.role.IsEmpty()) channel.WriteText("Role", user.role);
      channel.WriteUInt32("Size", static_cast<uint32_t>(user.servers.size()));
      for (const ServerPassword& server : user.servers) {
        channel.StartElement("Item");
        channel.WriteText("Password", OVCB::CodePassword(server.password));
        channel.WriteText("ServerName", server.server);
        if (!server.lastUsed.IsEmpty()) channel.WriteText("LastUsed", server.lastUsed);
        channel.EndElement();
      }
      channel.EndElement();
    }
    channel.WriteText("Note", note);
    channel.EndElement();
  }
};

}  // namespace SettingsTest
