// The "Presentation Parameters " dialog (200): display and print font sizes.
#pragma once

#include "platform/ui/window.h"
#include "resources/dialog_ids.h"

#include <cstdint>

constexpr const char *FONT_SIZE_LIST = "2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20";
// The ends of that list, which View's zoom keeps to, and the size its Normal size returns to
// (the record's default).
constexpr int32_t MIN_DISPLAY_FONT_SIZE = 2, MAX_DISPLAY_FONT_SIZE = 20;
constexpr int32_t DEFAULT_DISPLAY_FONT_SIZE = 10;

// Modal, owned by `owner`. 1: sizes stored and the display told its new size at once,
// 2: cancelled.
uint32_t RunPresentationDialog(Window owner);
MsgResult PRESENTATIONDLGPROC(Window dlg, Msg msg, MsgParam mp1, MsgParam mp2);
