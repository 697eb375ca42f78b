#pragma once

#include <QN/ScopeExit.hpp>

#include "Base/LibraryExitList.hpp"
#include "Base/LoadTimeObject.hpp"

namespace OVC::Inner {

// A process-wide object built with its default constructor on first use and kept until unload: the first
// use registers its destruction with the library's exit list (LibraryExitList.hpp), so it goes before every
// load-time object. The first-use flag takes no lock.
//
// Thread rules: one thread at a time. Every first use is on the user-interface thread.
template <typename T>
class FirstUseObject {
 public:
  // `name` (a text with static storage) names the object in the exit list.
  constexpr explicit FirstUseObject(const char* name) : name_(name) {}
  FirstUseObject(const FirstUseObject&) = delete;
  FirstUseObject& operator=(const FirstUseObject&) = delete;

  // The object; built on the first call. When its construction throws, the exception leaves with the flag
  // clear again, so the next call tries again.
  T& Get() {
    if (!built_) {
      built_ = true;
      QN::ScopeExit failed([this] { built_ = false; });
      object_.Build();
      failed.Cancel();
      AtLibraryExit(name_, [this] {
        object_.Destroy();
        built_ = false;
      });
    }
    return object_.Get();
  }

 private:
  const char* name_;
  bool built_ = false;
  LoadTimeObject<T> object_;
};

}  // namespace OVC::Inner
