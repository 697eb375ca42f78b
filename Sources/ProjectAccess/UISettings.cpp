/*
 * Holds one process-wide flag, false until set, behind a plain getter and setter.
 */
#include "ProjectAccess/UISettings.hpp"

namespace OVC {

namespace {

constinit bool useUserPhotoOnUI = false;

}  // namespace

bool UISettings::UseUserPhotoOnUI() { return useUserPhotoOnUI; }

void UISettings::SetUseUserPhotoOnUI(bool use) { useUserPhotoOnUI = use; }

}  // namespace OVC
