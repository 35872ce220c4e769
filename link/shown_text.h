// What the display and the log receive of a chunk in CAPTURE_NONE: NUL bytes dropped, carriage
// returns kept for the display or dropped, escape sequences taken out (their colours reported
// in colour mode) and times put before the lines, as the preferences say. The capture modes
// never pass here.
#pragma once

#include "core/shown_line.h"
#include "core/text_attrs.h"
#include "link/escape_filter.h"
#include "link/line_stamper.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A chunk as the display and the log get it; the views live until the next call.
struct ShownChunk {
    // For the display. With the carriage return overwriting it holds the ones that return:
    // never one at a line's start, before a line feed or after another.
    std::string_view display;
    std::string_view log; // the same without carriage returns: what the log has always had
    // Colour mode: the attribute at display's first byte and each change after it (offsets
    // into display, in order, each before its end). A line's stamp is always plain.
    TextAttr startAttr;
    std::span<const AttrChange> changes;
    // Where each line's stamp begins in display, in order; each begins a line.
    std::span<const uint32_t> stamps;
};

// One receive thread's state; a line left open by the thread before it goes on in this one.
struct ShownText {
    EscapeFilter escapes;
    LineStamper stamper;
    // A carriage return that ended the text so far: the next byte shown decides whether it
    // returns (a byte of the line) or goes (a line feed), or the line going quiet passes it on.
    bool heldReturn = false;
    // Work space, kept from chunk to chunk.
    std::string clean, display, log;
    std::vector<uint32_t> returns, returnsShown, stamps;
    std::vector<AttrChange> changes, displayChanges;
    ShownText();
};

// The n bytes of a read (or of what a read has brought so far) as the display and the log get
// them; reads the preferences once.
ShownChunk ShapeShownText(ShownText &s, const char *raw, size_t n);
// The line has gone quiet: a carriage return held back at the end of the text goes to the
// display now, a chunk of its own (nothing for the log). Empty when none was held.
ShownChunk ReleaseHeldReturn(ShownText &s);
// A switch to a capture mode: a sequence cut off there does not swallow the text that follows
// it, and a carriage return held back is dropped, as what was captured came between.
void EndShownSequence(ShownText &s);
