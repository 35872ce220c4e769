// Input as the window system delivers it, for tests: real key and pointer events sent to a
// window's widget, so event filters and the widgets' own handling see them as a user's.
#pragma once

#include "platform/ui/window.h"

#include <cstdint>

// A key press and release: a virtual key of keys.h, or VK_NONE with a character; mods are
// KF_CTRL / KF_SHIFT / KF_ALT. False when the window has no widget.
bool SimulateKey(Window w, uint32_t vk, uint32_t ch, uint32_t mods = 0);
// A turn of the mouse wheel over the middle of the window (120 a notch, positive away from
// the user).
bool SimulateWheel(Window w, int32_t turn);
// A press of button 1 at the middle of the window, and its release.
bool SimulateClick(Window w);
// The user moving a scroll bar (scroll_bar.h) to `position`, as a drag of its thumb does.
bool SimulateScrollBarMove(Window sb, int32_t position);
// A double click with button 1 on a list-box item.
bool SimulateListDoubleClick(Window dlg, uint32_t id, int32_t index);
// Whether the window is shown on the screen (false for a hidden dialog).
bool WindowVisible(Window w);
