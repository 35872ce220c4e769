// The client window's keyboard handling and the command history recall.
#pragma once

#include "platform/ui/window.h"

// MSG_KEY reaching the client (keys the entry field did not keep, and those it sends itself).
MsgResult ClientOnKey(Window client, MsgParam mp1, MsgParam mp2);
// Up (older) and Down (newer) through the history list, wrapping at either end.
void HistoryRecall(bool up);
