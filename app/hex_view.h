// The hex view (View, Hex view, Alt+X): a second display window in the text display's place,
// whose lines are rows of the bytes as received (core/raw_bytes.h), so that review, marking,
// copying, the scroll bar, zoom and the theme work in it as in the text view.
#pragma once

#include "platform/ui/window.h"

#include <cstdint>

// Creates the hex view's display window (hidden) in the client.
void CreateHexView(Window client);
// UM_DROPHEXVIEW: destroys it (the engine's close, with the text display) and forgets what it
// showed.
void DestroyHexView();
bool HexViewShown();
// Shows the hex view of what the raw ring holds, or the text view again; the client lays the
// windows out afresh.
void ShowHexView(Window client, bool shown);
// The display the user sees now: the hex view's while it is shown, else the text display.
Window ShownDisplay();
// The display the user does not see now, 0 when there is none.
Window HiddenDisplay();
// UM_RAWBYTES: rows for the bytes that came since; the bytes of a row not yet full wait for
// it to fill or for the link to go quiet (TID_HEX_QUIET).
void HexViewMore(Window client);
void HexViewQuiet(Window client);
