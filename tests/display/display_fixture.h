// A DisplayData without a window, for the display's logic tests: a ring, a fake font and
// a window size, and helpers to feed and read lines.
#pragma once

#include "core/owned_text.h"
#include "display/display_actions.h"
#include "display/display_data.h"
#include "display/view_update.h"
#include "settings/preferences.h"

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

// The preferences of the display's text: those that show it as a line a row, one byte a
// character, escape sequences and carriage returns taken out by the receive side (which the
// display's tests of lines, rows and bytes are written for), or the defaults: UTF-8, long
// lines wrapped, colours, carriage returns that overwrite.
struct TextPrefs {
    uint32_t encoding = ENCODING_LATIN1;
    uint32_t longLines = LONG_LINES_CUT;
    uint32_t escapes = ESCAPES_REMOVED;
    uint32_t carriageReturn = CR_DROP;
};
constexpr TextPrefs kLinesAsBytes{};
constexpr TextPrefs kTextDefaults{ENCODING_UTF8, LONG_LINES_WRAP, ESCAPES_COLOR, CR_OVERWRITE};

inline void SetTextPrefs(const TextPrefs &p) {
    g_preferences.encoding = p.encoding;
    g_preferences.longLines = p.longLines;
    g_preferences.escapeSequences = p.escapes;
    g_preferences.carriageReturn = p.carriageReturn;
}

// A fresh display (one empty line) `rows` rows high and `width` pixels wide with the test
// font, its text as `prefs` say.
inline DataPtr MakeDisplayWith(const TextPrefs &prefs, uint32_t rows = 30, int32_t width = 600) {
    SetTextPrefs(prefs);
    DataPtr d = std::make_unique<DisplayData>();
    d->fonts.current = &TestFont();
    d->fonts.request.match = TestFont().match;
    d->fonts.textBundle = TextBundle{COLOR_BLACK, COLOR_WHITE, 1, 1};
    SetViewArea(&d->view, Rect{0, 0, width, int32_t(rows) * 10 + 5}, RowHeight(d->fonts));
    SetViewCells(&d->view, TextInset(d->fonts), CellWidth64(d->fonts));
    RefreshTextLayout(d.get());
    return d;
}

inline DataPtr MakeDisplay(uint32_t rows = 30, int32_t width = 600) {
    return MakeDisplayWith(kLinesAsBytes, rows, width);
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
