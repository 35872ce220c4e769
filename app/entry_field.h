// ENTRYWINPROC: placed in front of the command entry field's own procedure.
#pragma once

#include "core/utf8.h"
#include "platform/ui/window.h"

#include <cstdint>

MsgResult ENTRYWINPROC(Window w, Msg msg, MsgParam mp1, MsgParam mp2);
// The entry field's own procedure, as SubclassWindow returned it.
extern WindowProc g_entryBaseProc;

// What a key message writes to the link in direct mode: a named key or a Ctrl letter its
// control byte, a character its UTF-8 bytes or its Latin-1 byte. `refused` for a character
// the encoding has no byte for (beyond U+00FF in Latin-1): nothing is written, and the user
// hears why.
struct DirectBytes {
    uint8_t bytes[4] = {};
    uint8_t count = 0;
    bool refused = false;
};
DirectBytes DirectModeBytes(MsgParam mp1, MsgParam mp2, TextEncoding encoding);

// Gives the entry field the display window's font, so the command line reads like the output
// above it (a clicked word looks the same typed below); returns the field's new text height.
int32_t FollowDisplayFont(Window entry, Window display);
