#pragma once

#include <cstdint>

#include <Gfx/Color.hpp>
#include <QN/UniString.hpp>

// The system's colour picker, the help viewer, the beep, and the dialog library's process-wide settings.
// There is no screen: the test driver answers the colour picker and records the help requests and beeps.
//
// Thread rules: user-interface thread only.

namespace VX {

// Lets the user pick a colour, starting from `initial`; true with the colour in `chosen` when the user
// confirmed.
bool GetColor(const QN::UniString& title, const Gfx::Color& initial, Gfx::Color* chosen);

}  // namespace VX

// Opens the help at `anchor`; the two leading numbers are passed through.
void VXShowContextHelpWithAnchor(int32_t first, int32_t second, const QN::UniString& anchor);

// The system beep.
void OUBeep(short sound);

// How long an edit waits after a keystroke before it reports the change, in milliseconds (500 at start).
int32_t VXGetEditUpdateDelay();
void VXSetEditUpdateDelay(int32_t milliseconds);

// Whether tasks posted to the user-interface thread run in its loop (QN::MessageLoop); while off, posts are
// refused.
bool VXIsRunnableMessageProcessingEnabled();
void VXEnableRunnableMessageProcessing();
void VXDisableRunnableMessageProcessing();
