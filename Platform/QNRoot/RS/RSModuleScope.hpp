#pragma once

#include <cstdint>

#include <RS/ResourceManager.hpp>

// Makes a resource module active for the length of a scope and makes the module that was active before
// active again when the scope ends, also by an exception.
//
// Thread rules: bound to one thread. A scope object of the thread that made it.
class RSModuleScope {
 public:
  explicit RSModuleScope(int64_t module) : previous_(RSSetActiveModule(module)) {}
  ~RSModuleScope() { RSSetActiveModule(previous_); }
  RSModuleScope(const RSModuleScope&) = delete;
  RSModuleScope& operator=(const RSModuleScope&) = delete;

  int64_t GetPrevious() const { return previous_; }

 private:
  int64_t previous_;
};
