// The standard frame: title bar, menu bar and accelerators from resources, placement.
#pragma once

#include "platform/ui/window.h"

#include <cstddef>
#include <cstdint>

// Placement as the settings record stores it (x, y from the screen's lower-left corner).
struct FramePlacement {
    uint32_t flags = 0; // PLACE_MINIMIZED, PLACE_MAXIMIZED
    int32_t height = 0, width = 0, y = 0, x = 0;
    int32_t restoreHeight = 0, restoreWidth = 0, restoreY = 0, restoreX = 0;
};
enum : uint32_t { PLACE_MINIMIZED = 0x0400, PLACE_MAXIMIZED = 0x0800 };

// Creates the invisible frame with the menu bar and accelerators of resource `menuId` and a
// client window of class `clientClass`; the client's MSG_CREATE runs inside this call.
// Menu choices and accelerators reach the client as MSG_COMMAND, the close button as
// MSG_CLOSE, the desktop's save request as MSG_SAVEAPPLICATION.
Window CreateStdFrame(std::string_view clientClass, uint32_t menuId, std::string_view title,
                      Window *client);
Window FrameOf(Window client);

void EnableMenuItem(Window frame, uint32_t id, bool enable);
void CheckMenuItem(Window frame, uint32_t id, bool check);
bool IsMenuItemEnabled(Window frame, uint32_t id);
bool IsMenuItemChecked(Window frame, uint32_t id);
void EnableMenuBar(Window frame, bool enable);
// The menu bar refuses the pointer and the keyboard and the accelerators act on nothing, as
// when it is disabled, but it keeps its look.
void HoldMenuBar(Window frame, bool hold);
// Opens the menu bar's first menu for the keyboard, as F10 does (not while the bar is
// disabled); false closes whatever menu of the bar is open.
void ActivateMenuBar(Window frame, bool active);
bool MenuBarActive(Window frame);

FramePlacement QueryFramePlacement(Window frame);
// The placement the desktop proposes for a new main window.
FramePlacement ProposedFramePlacement();
// Moves and sizes the frame (normal state), shows it on top and activates it.
void ShowFrameAt(Window frame, int32_t x, int32_t y, int32_t width, int32_t height);
void MinimizeFrame(Window frame);
void ScreenSize(int32_t *width, int32_t *height);
// A screen's rectangle in the coordinates placements are stored in: x from the left of the
// desktop, y up from the primary screen's bottom edge.
struct ScreenArea {
    int32_t x = 0, y = 0, width = 0, height = 0;
};
// Every screen of the desktop, the primary first; returns how many were stored.
size_t ScreenAreas(ScreenArea *out, size_t max);
