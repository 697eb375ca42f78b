#include "UserFolders.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace SampleHost {

namespace {

// The variables through which the library finds the user's folders.
constexpr const char* kUserFolderVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"};
// Set while the variables are hidden; the value of each that was set is kept under its name with the prefix.
constexpr const char* kHidden = "OVC_DEMO_USER_FOLDERS_HIDDEN";
constexpr const char* kHiddenPrefix = "OVC_DEMO_HIDDEN_";
constexpr const char* kDemoProgram = "ovclient-demo-host";

std::string HiddenName(const char* variable) { return std::string(kHiddenPrefix) + variable; }

}  // namespace

std::string StartTheDemoWithTheUserFoldersHidden(char** argv) {
  for (const char* variable : kUserFolderVariables) {
    const std::string hidden = HiddenName(variable);
    if (const char* value = std::getenv(variable)) {
      ::setenv(hidden.c_str(), value, /*overwrite=*/1);
    } else {
      ::unsetenv(hidden.c_str());
    }
    ::unsetenv(variable);
  }
  ::setenv(kHidden, "1", /*overwrite=*/1);
  std::error_code error;
  const std::filesystem::path demo =
      std::filesystem::read_symlink("/proc/self/exe", error).parent_path() / kDemoProgram;
  if (!error) ::execv(demo.c_str(), argv);
  return "The demo's program " + demo.string() +
         " cannot be started: " + (error ? error : std::error_code(errno, std::generic_category())).message();
}

void PutTheUserFoldersBack() {
  if (std::getenv(kHidden) == nullptr) return;
  ::unsetenv(kHidden);
  for (const char* variable : kUserFolderVariables) {
    const std::string hidden = HiddenName(variable);
    if (const char* value = std::getenv(hidden.c_str())) ::setenv(variable, value, /*overwrite=*/1);
    ::unsetenv(hidden.c_str());
  }
}

}  // namespace SampleHost
