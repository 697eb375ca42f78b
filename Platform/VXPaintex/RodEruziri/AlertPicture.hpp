#pragma once

#include <RodEruziri/NativeImage.hpp>
#include <VX/Alerts.hpp>

// Pictures of alerts as a person would see them. An alert has no dialog of its own here (VX/Alerts.hpp records
// it and the test driver answers it), so its picture is drawn from its record: the mark of its kind, its
// title, message and detail wrapped to the alert's width, and its buttons, the first at the right, the one
// the answer pressed drawn pressed. An alert whose resource does not exist shows its id instead of texts.
//
// Thread rules: user-interface thread only.

namespace RodEruziri {

NativeImage RenderAlert(const VX::AlertRecord& alert);

}  // namespace RodEruziri
