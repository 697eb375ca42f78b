#pragma once

#include <VX/Resources.hpp>
#include <VX/Testing/Driver.hpp>

namespace VX::Testing {

// A script queued for a dialog (OnDialog) for as long as the object lives: when it goes, the script goes too
// unless a dialog has run it already. A script that refers to its caller's locals so never runs after the
// caller returned, also when the dialog it waits for never opened.
//
// Thread rules: user-interface thread only (as the driver).
class ScopedScript {
 public:
  ScopedScript(ResourceId id, Script script);
  // Takes over the script queued as `number` (OnDialog for a panel class, OnDialogMatching).
  explicit ScopedScript(ScriptNumber number);
  ~ScopedScript();
  ScopedScript(const ScopedScript&) = delete;
  ScopedScript& operator=(const ScopedScript&) = delete;

 private:
  ScriptNumber number_;
};

}  // namespace VX::Testing
