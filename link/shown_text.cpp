// ShapeShownText: the escape filter, then the stamper, over a chunk bound for the display.
#include "link/shown_text.h"

#include "settings/preferences.h"

#include <atomic>

// Written by the receive thread after each chunk and by the engine after the drop notice,
// read when a receive thread starts: only one of them works on the display's line at a time.
static std::atomic<bool> g_lineOpen{false};

ShownText::ShownText() {
    stamper.atLineStart = !g_lineOpen.load();
}

std::string_view ShapeShownText(ShownText &s, char *chunk, size_t n) {
    if (g_preferences.escapeSequences.load() != ESCAPES_RAW)
        n = FilterEscapes(s.escapes, chunk, n, chunk);
    std::string_view shown(chunk, n);
    if (g_preferences.timestamps.load() == TIMES_ON) {
        s.stamped.clear();
        StampLines(s.stamper, chunk, n, LineClockNow(), &s.stamped);
        shown = s.stamped;
    } else if (n > 0) {
        s.stamper.atLineStart = chunk[n - 1] == '\n';
    }
    if (n > 0)
        g_lineOpen = !s.stamper.atLineStart;
    return shown;
}

void EndShownSequence(ShownText &s) {
    s.escapes = EscapeFilter{};
}

bool ShownLineOpen() {
    return g_lineOpen.load();
}

void ClearShownLine() {
    g_lineOpen = false;
}
