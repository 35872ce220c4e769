// DisplayData: the display window's object, held by its window word: the window's handles and
// the parts it is made of. Each part is a record with the functions that change it, in files of
// its own; none changes another. Where one part follows another (the marks, the found line and
// the scroll bar follow what the ring and the view do), the actions of display_actions.h and
// the window's procedure call them in order.
#pragma once

#include "core/owned_text.h"
#include "display/display_bar.h"
#include "display/font_choice.h"
#include "display/found_line.h"
#include "display/marks.h"
#include "display/notify.h"
#include "display/scrollback.h"
#include "display/search_text.h"
#include "display/view.h"
#include "display/wheel.h"
#include "platform/ui/window.h"

struct DisplayData {
    // The platform runs timers, the pointer capture and the clipboard through windows rather
    // than a thread context: the display window's own handle, 0 for a display without one.
    Window self = 0;
    Window parent = 0;
    DisplayOwner owner;

    Scrollback ring;
    DisplayView view = ViewOf(&ring);
    DisplayMarks marks;
    DisplaySearch search;
    FoundLine found;
    DisplayScrollBar bar;
    DisplayFonts fonts;
    Wheel wheel;
    OwnedText clipBlock;      // the block last put on the clipboard
    OwnedText selectionBlock; // the block last made the selection
};

// The display window's object (its window word), or null.
DisplayData *DisplayDataOf(Window display);
