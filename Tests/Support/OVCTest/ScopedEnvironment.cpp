/*
 * Saves a variable's value on construction and puts it back on destruction.
 */
#include <OVCTest/ScopedEnvironment.hpp>

#include <cstdlib>

namespace OVCTest {

ScopedEnvironment::ScopedEnvironment(const char* name, const char* value) : name_(name) {
  // The copy is needed because setenv may invalidate getenv's pointer; an unset variable leaves
  // previous_ empty.
  if (const char* previous = std::getenv(name)) previous_ = previous;
  if (value != nullptr) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

ScopedEnvironment::~ScopedEnvironment() {
  if (previous_) {
    setenv(name_, previous_->c_str(), 1);
  } else {
    unsetenv(name_);
  }
}

}  // namespace OVCTest
