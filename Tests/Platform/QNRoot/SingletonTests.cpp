#include <gtest/gtest.h>

#include <cstdlib>

#include <QN/Singleton.hpp>

namespace QN {
namespace {

class Settings {
 public:
  int value = 7;
};

using TheSettings = Singleton<Settings>;

void UseTheSettings() { (void)TheSettings::GetInstance().value; }

// The instance is destroyed by its exit handler; an exit handler that runs after it (registered before the
// instance was made) and still asks for it must not get a new instance silently.
TEST(SingletonDeathTest, AUseAfterExitDestroyedTheInstanceFailsInsteadOfMakingANewOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        std::atexit(&UseTheSettings);
        UseTheSettings();
        std::exit(0);
      },
      "used after process exit destroyed it");
}

}  // namespace
}  // namespace QN
