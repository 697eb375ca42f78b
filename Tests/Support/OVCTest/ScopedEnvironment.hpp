#pragma once

#include <optional>
#include <string>

namespace OVCTest {

// Sets an environment variable (or removes it: nullptr) for the life of the object, then restores it.
//
// Thread rules: one thread at a time (the test's), while no other thread reads the environment.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value);
  ScopedEnvironment(const char* name, const std::string& value) : ScopedEnvironment(name, value.c_str()) {}
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* name_;
  std::optional<std::string> previous_;
};

}  // namespace OVCTest
