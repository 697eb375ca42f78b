#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

// Every test program runs in UTC so that time texts are the same on every machine.
int main(int argc, char** argv) {
  setenv("TZ", "UTC", 1);
  tzset();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
