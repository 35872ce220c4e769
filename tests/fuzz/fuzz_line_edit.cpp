// Fuzz target: writes and carriage returns on a line under construction, checked after every
// step against a plain model, a terminal's row of cells by column: the line's cells (what each
// shows, its width, its attribute), the cursor's column, the runs' rules, the cursor at the
// start of a cell, and no cut-off character inside the line.
//
// Input: a byte of options (bit 0 Latin-1, bit 1 raw), then steps: a byte whose low 2 bits
// pick the step (0, 1 write, 2 return, 3 the line's end or a new line begun from the text)
// and whose high bits the attribute or the length, then a write's bytes.
#include "core/char_width.h"
#include "core/line_edit.h"
#include "core/utf8.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr size_t kMaxSteps = 200;

TextAttr AttrOf(uint8_t k) {
    TextAttr a;
    if (k & 1)
        a.fgKind = COLOR_KIND_PALETTE, a.fg = k >> 1;
    if (k & 2)
        a.flags = ATTR_BOLD;
    return a;
}

// A column of the model: the head of a cell, or the second half of a wide one.
struct Column {
    std::string shown; // UTF-8 of the character and the marks on it
    uint8_t width = 1;
    bool second = false;
    TextAttr attr;
};

struct Model {
    CellOptions options;
    std::vector<Column> row;
    size_t column = 0;
    std::string pending;
    TextAttr pendingAttr;

    FUZZ_UNTRACED void blank(size_t c, TextAttr attr) { row[c] = Column{" ", 1, false, attr}; }

    // Puts one character of `width` columns (0: a zero-width one) at the cursor.
    FUZZ_UNTRACED void put(const std::string &shown, uint8_t width, TextAttr attr) {
        if (width == 0 && column > 0) {
            size_t c = column - 1;
            if (row[c].second)
                --c;
            row[c].shown += shown;
            return;
        }
        const size_t w = width ? width : 1;
        if (row.size() < column + w)
            row.resize(column + w, Column{" ", 1, false, attr});
        // A wide character cut at the right edge of the range loses its other half.
        const size_t after = column + w;
        if (after < row.size() && row[after].second)
            blank(after, attr);
        row[column] = Column{shown, uint8_t(w), false, attr};
        if (w == 2)
            row[column + 1] = Column{"", 2, true, attr};
        column += w;
    }

    FUZZ_UNTRACED void put_broken(unsigned char b, TextAttr attr) {
        std::string s;
        AppendUtf8(s, b);
        const bool c1 = options.raw && b >= 0x80 && b <= 0x9F;
        put(s, c1 ? 2 : 1, attr);
    }

    FUZZ_UNTRACED void write(std::string_view piece, TextAttr attr) {
        std::string data = pending + std::string(piece);
        pending.clear();
        if (options.encoding == TextEncoding::Latin1) {
            for (char ch : data) {
                const auto b = static_cast<unsigned char>(ch);
                std::string s;
                AppendUtf8(s, b);
                put(s, options.raw && ShownAsControl(b, TextEncoding::Latin1) ? 2 : 1, attr);
            }
            return;
        }
        const size_t tail = IncompleteUtf8Tail(data);
        pending = data.substr(data.size() - tail);
        pendingAttr = attr;
        data.resize(data.size() - tail);
        for (size_t i = 0; i < data.size();) {
            const Utf8Step step = DecodeUtf8(std::string_view(data).substr(i));
            if (step.kind != Utf8Kind::Char) {
                put_broken(static_cast<unsigned char>(data[i]), attr);
                ++i;
                continue;
            }
            const bool control = options.raw && ShownAsControl(step.cp, TextEncoding::Utf8);
            put(data.substr(i, step.length), control ? 2 : uint8_t(CharWidth(step.cp)), attr);
            i += step.length;
        }
    }

    FUZZ_UNTRACED void flush() {
        for (char ch : pending)
            put_broken(static_cast<unsigned char>(ch), pendingAttr);
        pending.clear();
    }
};

FUZZ_UNTRACED void Check(const LineEdit &e, const Model &m, bool done) {
    const CellOptions o{e.options.encoding, e.options.raw, true};
    FUZZ_CHECK(RunsValid(e.runs, e.text.size()), "the runs broke their rules");
    FUZZ_CHECK(e.cursor <= e.text.size(), "the cursor is past the line");
    FUZZ_CHECK(e.pending == m.pending,
               "pending \"" + Shown(e.pending) + "\", not \"" + Shown(m.pending) + "\"");
    // An end of the line that looks cut off is broken already: the byte that follows it in
    // the stream, pending, cannot continue it.
    if (!done && o.encoding == TextEncoding::Utf8) {
        const size_t tail = IncompleteUtf8Tail(e.text);
        if (tail > 0)
            FUZZ_CHECK(!e.pending.empty() &&
                           DecodeUtf8(e.text.substr(e.text.size() - tail) + e.pending[0]).kind ==
                               Utf8Kind::Invalid,
                       "a cut-off character is in the line");
    }
    const std::vector<Cell> cells = LineCells(e.text, o);
    size_t column = 0, i = 0;
    bool cursorFound = e.cursor == e.text.size();
    for (const Cell &c : cells) {
        while (i < m.row.size() && m.row[i].second)
            ++i;
        FUZZ_CHECK(i < m.row.size(),
                   "the line has more cells than the model: \"" + Shown(e.text) + "\"");
        const std::string shown =
            ShownUtf8(std::string_view(e.text).substr(c.begin, c.end - c.begin), o.encoding);
        FUZZ_CHECK(shown == m.row[i].shown && c.width == m.row[i].width,
                   "column " + std::to_string(column) + " shows \"" + Shown(shown) + "\" " +
                       std::to_string(c.width) + " wide, the model \"" + Shown(m.row[i].shown) +
                       "\" " + std::to_string(m.row[i].width) + " in \"" + Shown(e.text) + "\"");
        if (e.runs.size() + 4 < kMaxRunsPerLine)
            FUZZ_CHECK(AttrAt(e.runs, c.begin) == m.row[i].attr,
                       "column " + std::to_string(column) + " has another attribute");
        cursorFound = cursorFound || c.begin == e.cursor;
        column += c.width;
        ++i;
    }
    while (i < m.row.size() && m.row[i].second)
        ++i;
    FUZZ_CHECK(i == m.row.size(), "the line has fewer cells than the model");
    FUZZ_CHECK(cursorFound, "the cursor is inside a cell");
    FUZZ_CHECK(LineCursorColumn(e) == m.column, "the cursor is at column " +
                                                    std::to_string(LineCursorColumn(e)) + ", not " +
                                                    std::to_string(m.column));
}

// The model of a line begun from the ring's text: its cells as they are.
FUZZ_UNTRACED void ModelFrom(Model &m, const LineEdit &e) {
    m.row.clear();
    m.pending = e.pending;
    m.pendingAttr = e.pendingAttr;
    const CellOptions o{e.options.encoding, e.options.raw, true};
    for (const Cell &c : LineCells(e.text, o)) {
        m.row.push_back(
            {ShownUtf8(std::string_view(e.text).substr(c.begin, c.end - c.begin), o.encoding),
             c.width, false, AttrAt(e.runs, c.begin)});
        if (c.width == 2)
            m.row.push_back({"", 2, true, AttrAt(e.runs, c.begin)});
    }
    m.column = m.row.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzInput in(data, size);
    const uint8_t flags = in.byte();
    LineEdit e;
    e.options =
        CellOptions{flags & 1 ? TextEncoding::Latin1 : TextEncoding::Utf8, bool(flags & 2), true};
    Model m;
    m.options = e.options;
    for (size_t step = 0; step < kMaxSteps && !in.empty(); ++step) {
        const uint8_t op = in.byte();
        bool done = false;
        switch (op & 3) {
        case 0:
        case 1: {
            const std::string_view piece = in.take(1 + (op >> 2) % 12);
            const TextAttr attr = AttrOf(op >> 4);
            LineWrite(e, piece, attr);
            m.write(piece, attr);
            break;
        }
        case 2:
            LineReturn(e);
            m.flush();
            m.column = 0;
            break;
        default:
            if (op & 4) {
                LineFinish(e);
                m.flush();
                m.column = m.row.size();
                done = true;
            } else {
                // What the ring holds of the line, begun again as its newest line.
                const std::string text = e.text + e.pending;
                const AttrRuns runs = e.runs;
                LineBegin(e, text, runs);
                ModelFrom(m, e);
            }
            break;
        }
        Check(e, m, done);
        if (done) {
            e = LineEdit{{}, {}, 0, {}, {}, e.options};
            m = Model{};
            m.options = e.options;
        }
    }
    return 0;
}
