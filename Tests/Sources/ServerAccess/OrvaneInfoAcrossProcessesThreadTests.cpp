#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <VX/Testing/Driver.hpp>

#include "OrvaneInfoTestSupport.hpp"
#include "ServerAccess/OrvaneInfo.hpp"

namespace {

using Orvane::Server::ManagementTool::GUI::OrvaneInfo;
using UserSet = std::map<std::string, std::string>;  // user -> default password

const UserSet kWriterA = {{"anna", "a-1"}, {"bert", "b-1"}, {"carl", "c-1"}, {"dora", "d-1"}};
const UserSet kWriterB = {{"emil", "e-2"}, {"fred", "f-2"}, {"gina", "g-2"}};
constexpr int kSaves = 200;

UserSet Read(const OrvaneInfo& info) {
  UserSet users;
  for (const auto& [user, password] : *info.GetUserList()) users[user.ToUtf8()] = password.ToUtf8();
  return users;
}

// Replaces every remembered user with `users` and saves.
void SaveOnly(const UserSet& users) {
  OrvaneInfo info;
  for (const auto& [user, password] : Read(info)) info.RemoveUser(QN::UniString(user));
  for (const auto& [user, password] : users) info.AddUser(QN::UniString(user), QN::UniString(password), "srv.lan");
  info.SaveOrvaneInfo();
}

// Saves its user set `kSaves` times in a child process; exits 0 when no save showed an alert.
pid_t StartWriter(const UserSet& users) {
  pid_t child = ::fork();
  if (child == 0) {
    for (int i = 0; i < kSaves; ++i) SaveOnly(users);
    ::_exit(VX::Testing::GetAlerts().empty() ? 0 : 1);
  }
  return child;
}

class OrvaneInfoAcrossProcessesTest : public SettingsTest::OrvaneInfoTest {};

TEST_F(OrvaneInfoAcrossProcessesTest, EveryReadSeesOneWritersWholeUserSet) {
  SaveOnly(kWriterA);  // the file exists, and so does the password key, before the processes start
  ASSERT_EQ(Read(OrvaneInfo()), kWriterA);

  std::vector<pid_t> writers = {StartWriter(kWriterA), StartWriter(kWriterB)};
  int reads = 0;
  int readsOfB = 0;
  size_t running = writers.size();
  std::vector<int> statuses(writers.size(), 0);
  std::vector<bool> ended(writers.size(), false);
  while (running > 0) {
    UserSet users = Read(OrvaneInfo());
    ASSERT_TRUE(users == kWriterA || users == kWriterB) << "a read saw " << users.size() << " users";
    ++reads;
    readsOfB += users == kWriterB ? 1 : 0;
    for (size_t i = 0; i < writers.size(); ++i) {
      if (!ended[i] && ::waitpid(writers[i], &statuses[i], WNOHANG) == writers[i]) {
        ended[i] = true;
        --running;
      }
    }
  }
  for (int status : statuses) EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(VX::Testing::GetAlerts().empty());
  EXPECT_GT(reads, 0);
  UserSet last = Read(OrvaneInfo());
  EXPECT_TRUE(last == kWriterA || last == kWriterB);
  RecordProperty("reads", reads);
  RecordProperty("readsOfB", readsOfB);
}

}  // namespace
