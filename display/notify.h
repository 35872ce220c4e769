// Notifications of the display window to its owner.
#pragma once

#include "platform/ui/window.h"

#include <cstdint>

// Who hears the display's notifications, and the window id they carry.
struct DisplayOwner {
    Window window = 0;
    uint32_t windowId = 0;
};

// Sends MSG_CONTROL with (windowId, code) and `value` to the owner.
void NotifyOwner(const DisplayOwner &owner, uint32_t code, MsgParam value);
