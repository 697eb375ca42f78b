#pragma once

#include <new>
#include <utility>

namespace OVC::Inner {

// Storage for one process-wide object whose construction and destruction the library orders itself (the
// load order of LibraryLoad.cpp and the library's exit list) instead of leaving them to the C++ runtime,
// which orders neither across translation units. The storage is constant-initialised, so a reference to the
// object can be bound before any code runs (see SessionAttributeNames.hpp); the object exists only between
// Build and Destroy.
//
// The wrapper's own destructor does nothing: when the runtime's exit handlers run it, the object is left to
// the library's exit list, which runs after them.
//
// Thread rules: one thread at a time. The library builds and destroys these objects on the thread that loads
// and unloads it.
template <typename T>
class LoadTimeObject {
 public:
  constexpr LoadTimeObject() : none_() {}
  ~LoadTimeObject() {}  // NOLINT: must not destroy the object; the exit list does
  LoadTimeObject(const LoadTimeObject&) = delete;
  LoadTimeObject& operator=(const LoadTimeObject&) = delete;

  // REQUIRES: the object does not exist.
  template <typename... Args>
  void Build(Args&&... args) {
    new (&value_) T(std::forward<Args>(args)...);
  }
  // REQUIRES: the object exists.
  void Destroy() { value_.~T(); }

  // The object's address, valid whether or not it exists.
  constexpr T& Get() { return value_; }

 private:
  union {
    char none_;
    T value_;
  };
};

}  // namespace OVC::Inner
