// What the display and the log receive of a chunk in CAPTURE_NONE: escape sequences taken out
// and times put before the lines, as the preferences say. The capture modes never pass here.
#pragma once

#include "link/escape_filter.h"
#include "link/line_stamper.h"

#include <cstddef>
#include <string>
#include <string_view>

// One receive thread's state; a line left open by the thread before it goes on in this one.
struct ShownText {
    EscapeFilter escapes;
    LineStamper stamper;
    std::string stamped;
    ShownText();
};

// The chunk as the display and the log get it; may rewrite `chunk` in place. The view lives
// until the next call.
std::string_view ShapeShownText(ShownText &s, char *chunk, size_t n);
// A sequence cut off by a switch to a capture mode does not swallow the text that follows it.
void EndShownSequence(ShownText &s);
// Whether the newest line sent to the display lacks its line feed; ClearShownLine says a line
// feed has been sent since (the link's drop notice).
bool ShownLineOpen();
void ClearShownLine();
