// OBJECTWINPROC and the engine thread: every piece of work that may block runs here.
#pragma once

#include "platform/ui/window.h"

constexpr const char *ENGINE_CLASS = "ZelvonObjectWindow";
constexpr uint32_t ENGINE_STACK_SIZE = 64000;

MsgResult OBJECTWINPROC(Window w, Msg msg, MsgParam mp1, MsgParam mp2);
// Body of the engine thread: its queue, the object window, the start-up signal, the loop.
void EngineThread();
