#pragma once

namespace OVC {

// The state of a user's session in one project, as project discovery reports it: whether the project's
// first session carries a computer name (the user has joined it from some computer), and whether that name
// is another computer's than this one.
//
// Thread rules: one thread at a time (a value type).
struct LoginInfo {
  bool joined = false;
  bool sessionOnOtherComputer = false;
};

}  // namespace OVC
