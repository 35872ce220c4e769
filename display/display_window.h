// DISPLAYWINPROC: the scrollback display window (class ZelvonDisplayWindow). Other windows
// talk to it only through the messages of core/display_messages.h.
#pragma once

#include "platform/ui/window.h"

constexpr const char *DISPLAY_CLASS = "ZelvonDisplayWindow";

MsgResult DISPLAYWINPROC(Window w, Msg msg, MsgParam mp1, MsgParam mp2);
// Registers ZelvonDisplayWindow with DISPLAYWINPROC; false if the name is taken.
bool RegisterDisplayClass();
