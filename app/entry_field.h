// ENTRYWINPROC: placed in front of the command entry field's own procedure.
#pragma once

#include "platform/ui/window.h"

MsgResult ENTRYWINPROC(Window w, Msg msg, MsgParam mp1, MsgParam mp2);
// The entry field's own procedure, as SubclassWindow returned it.
extern WindowProc g_entryBaseProc;
// The byte a key message writes to the link in direct mode, or -1 for none.
int DirectModeByte(MsgParam mp1, MsgParam mp2);
// Gives the entry field the display window's font, so the command line reads like the output
// above it (a clicked word looks the same typed below); returns the field's new text height.
int32_t FollowDisplayFont(Window entry, Window display);
