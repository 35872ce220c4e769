// Notifications of the display window to its owner.
#pragma once

#include "display/display_data.h"

#include <cstdint>

// Sends MSG_CONTROL with (windowId, code) and `value` to the owner.
void NotifyOwner(const DisplayData *d, uint32_t code, MsgParam value);
