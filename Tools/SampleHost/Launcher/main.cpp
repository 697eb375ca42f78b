#include <cstdio>
#include <string>

#include "UserFolders.hpp"

// The program the user starts: links no library, so that the library's load step finds none of the user's
// folders in the demo (UserFolders.hpp).
int main(int, char** argv) {
  const std::string failure = SampleHost::StartTheDemoWithTheUserFoldersHidden(argv);
  std::fprintf(stderr, "%s\n", failure.c_str());
  return 1;
}
