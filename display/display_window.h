// DISPLAYWINPROC: the scrollback display window (class ZelvonDisplayWindow).
#pragma once

#include "display/display_data.h"
#include "platform/ui/window.h"

constexpr const char *DISPLAY_CLASS = "ZelvonDisplayWindow";

MsgResult DISPLAYWINPROC(Window w, Msg msg, MsgParam mp1, MsgParam mp2);
// Registers ZelvonDisplayWindow with DISPLAYWINPROC; false if the name is taken.
bool RegisterDisplayClass();
// The window's DisplayData (its window word), or null.
DisplayData *DisplayDataOf(Window w);
