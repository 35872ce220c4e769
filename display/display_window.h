// DISPLAYWINPROC: the scrollback display window (class ZelvonDisplayWindow).
#pragma once

#include "platform/window.h"

MsgResult DISPLAYWINPROC(Window w, Msg msg, MsgParam mp1, MsgParam mp2);
// Registers the class "ZelvonDisplayWindow" with DISPLAYWINPROC.
bool RegisterDisplayClass();
