#pragma once

namespace OVC {

// Process-wide switches of the library's user interface, set by the host.
//
// Thread rules: user-interface thread only.
class UISettings {
 public:
  UISettings() = delete;

  // Whether user photos are shown (the send-message form and the recipient chooser read it). False until the
  // host sets it; nothing inside the library sets it.
  static bool UseUserPhotoOnUI();
  static void SetUseUserPhotoOnUI(bool use);
};

}  // namespace OVC
