// A DisplayData without a window, for the display's logic tests: a ring, a fake font and
// a window size, and helpers to feed and read lines.
#pragma once

#include "core/owned_text.h"
#include "display/display_actions.h"
#include "display/display_data.h"
#include "display/view_update.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

// heap copy as the senders of UM_APPENDTEXT make it
inline OwnedText HeapText(const std::string &s) {
    return CopyText(s);
}

using DataPtr = std::unique_ptr<DisplayData>;

// A fixed bitmap font 10 pixels a row, descent 2, 6 pixels a character.
inline FontInfo &TestFont() {
    static FontInfo f = [] {
        FontInfo i;
        std::strcpy(i.face, "Test Mono");
        i.pointSizeTenths = 80;
        i.fixedPitch = true;
        i.match = 7;
        i.maxBaselineExt = 10;
        i.lowerDescent = 2;
        i.avgCharWidth = 6;
        return i;
    }();
    return f;
}

// A fresh display (one empty line) `rows` rows high with the test font.
inline DataPtr MakeDisplay(uint32_t rows = 30, int32_t width = 600) {
    DataPtr d = std::make_unique<DisplayData>();
    d->fonts.current = &TestFont();
    d->fonts.request.match = TestFont().match;
    d->fonts.textBundle = TextBundle{COLOR_BLACK, COLOR_WHITE, 1, 1};
    SetViewArea(&d->view, Rect{0, 0, width, int32_t(rows) * 10 + 5}, RowHeight(d->fonts));
    return d;
}

inline void Append(DisplayData *d, const std::string &text) {
    AppendText(d, HeapText(text));
}

// Appends lines "prefix0\n" .. "prefix<n-1>\n" as complete lines after the first empty one
// is completed with the first of them.
inline void AppendLines(DisplayData *d, int n, const std::string &prefix = "line") {
    for (int i = 0; i < n; ++i)
        Append(d, prefix + std::to_string(i) + "\n");
}

inline std::string Slot(const DisplayData *d, uint32_t s) {
    return d->ring.line(s) ? std::string(d->ring.line(s)) : std::string("<none>");
}

// The lines in ring order, oldest first.
inline std::vector<std::string> RingLines(const DisplayData *d) {
    std::vector<std::string> out;
    uint32_t s = SlotMinus(d->ring.newest, d->ring.lineCount - 1);
    for (uint32_t i = 0; i < d->ring.lineCount; ++i, s = SlotAfter(s))
        out.push_back(Slot(d, s));
    return out;
}
