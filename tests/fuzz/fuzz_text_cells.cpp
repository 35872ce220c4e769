// Fuzz target: received bytes through the escape filter's colour mode, cut into reads where
// the input says, then into cells line by line, and the same bytes as SGR parameters. The
// filter keeps the text of remove mode, never more than it got, and reports valid attributes
// at places of its output that the cuts do not move; the cells of each line cover it in order,
// 1 or 2 wide but a held-back end, agree with the column arithmetic, and a line cut anywhere
// shows its first cells as the whole line does (a cut character is never shown broken).
//
// Input: a byte that seeds the cut points, a byte of cell options (bit 0 Latin-1, bit 1 raw),
// then the bytes the debugger sends.
#include "core/sgr.h"
#include "core/text_attrs.h"
#include "core/text_cells.h"
#include "link/escape_filter.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr size_t kMaxInput = 1 << 14;

struct Filtered {
    std::string text;
    // Where the attribute changed, in offsets of the whole output: a change that another at
    // the same place follows counts as that one, one back to the attribute before as none.
    std::vector<AttrChange> changes;
    AttrRuns runs; // of the whole output as one line
};

FUZZ_UNTRACED void AddChange(Filtered &out, size_t at, TextAttr attr) {
    if (!out.changes.empty() && out.changes.back().offset == at)
        out.changes.pop_back();
    const TextAttr before = out.changes.empty() ? TextAttr{} : out.changes.back().attr;
    if (!(attr == before))
        out.changes.push_back({uint32_t(at), attr});
}

Filtered FilterInReads(const std::string &in, uint8_t seed) {
    EscapeFilter f;
    Filtered out;
    std::vector<char> buf;
    std::vector<AttrChange> changes;
    uint32_t state = seed * 2654435761u + 1;
    for (size_t pos = 0; pos < in.size();) {
        state = state * 1103515245u + 12345u;
        const size_t len = seed == 0 ? in.size() : 1 + (state >> 16) % 23;
        const std::string read = in.substr(pos, len);
        pos += read.size();
        buf.assign(read.begin(), read.end());
        changes.clear();
        const TextAttr start = f.attr;
        const size_t n = FilterEscapes(f, buf.data(), buf.size(), buf.data(), &changes);
        FUZZ_CHECK(n <= read.size(), "a read came out longer than it went in");
        size_t last = 0;
        for (const AttrChange &c : changes) {
            FUZZ_CHECK(c.offset <= n && c.offset >= last, "a change out of its read's output");
            FUZZ_CHECK(AttrValid(c.attr), "an invalid attribute was reported");
            last = c.offset;
            AddChange(out, out.text.size() + c.offset, c.attr);
        }
        FUZZ_CHECK(changes.empty() ? f.attr == start : f.attr == changes.back().attr,
                   "the filter's attribute is not the last one reported");
        AppendRuns(out.runs, out.text.size(), n, start, changes);
        FUZZ_CHECK(RunsValid(out.runs, out.text.size() + n), "appended runs broke their rules");
        out.text.append(buf.data(), n);
    }
    return out;
}

FUZZ_UNTRACED void CheckRuns(const Filtered &f) {
    if (f.runs.size() >= kMaxRunsPerLine)
        return; // beyond the cap the end of the line takes the last run's attribute
    size_t next = 0;
    TextAttr attr;
    for (size_t i = 0; i < f.text.size(); ++i) {
        while (next < f.changes.size() && f.changes[next].offset <= i)
            attr = f.changes[next++].attr;
        FUZZ_CHECK(AttrAt(f.runs, i) == attr, "the runs lost a change at " + std::to_string(i));
    }
}

FUZZ_UNTRACED void CheckCells(std::string_view line, CellOptions o) {
    const std::vector<Cell> cells = LineCells(line, o);
    size_t at = 0;
    uint32_t width = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
        const Cell &c = cells[i];
        FUZZ_CHECK(c.begin == at && c.end > c.begin && c.marks > c.begin && c.marks <= c.end,
                   "cells do not cover \"" + Shown(line) + "\" in order");
        if (c.kind == CellKind::Pending)
            FUZZ_CHECK(!o.finished && c.width == 0 && c.end == line.size(),
                       "a held-back end that is not the end of an unfinished line");
        else
            FUZZ_CHECK(c.width == 1 || c.width == 2, "a cell neither 1 nor 2 wide");
        // The column walks are linear: on a long line, every few cells.
        if (i % (1 + cells.size() / 128) == 0) {
            for (size_t b = c.begin; b < c.end; b += 1 + (c.end - c.begin) / 3)
                FUZZ_CHECK(ByteToColumn(line, o, b) == width,
                           "the column of a byte is not its cell's");
            if (c.width > 0)
                FUZZ_CHECK(ColumnToByte(line, o, width + c.width - 1) == c.begin,
                           "a cell's last column leads to another cell");
        }
        width += c.width;
        at = c.end;
    }
    FUZZ_CHECK(at == line.size(), "cells end before the line");
    FUZZ_CHECK(LineWidth(line, o) == width, "the line's width is not its cells' sum");
    FUZZ_CHECK(ColumnToByte(line, o, width) == line.size(), "a column past the end is not the end");
    if (o.finished || line.empty())
        return;
    // The line as a read might have cut it: its cells but the last two (which may still gain
    // marks or be held back) are the whole line's.
    const CellOptions finished{o.encoding, o.raw, true};
    const std::vector<Cell> whole = LineCells(line, finished);
    for (size_t cut : {line.size() / 2, line.size() - 1, size_t(1)}) {
        const std::vector<Cell> part = LineCells(line.substr(0, cut), o);
        for (size_t i = 0; i + 2 < part.size(); ++i)
            FUZZ_CHECK(part[i].begin == whole[i].begin && part[i].end == whole[i].end &&
                           part[i].kind == whole[i].kind && part[i].cp == whole[i].cp,
                       "a cut at " + std::to_string(cut) + " changed cell " + std::to_string(i) +
                           " of \"" + Shown(line) + "\"");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2 || size > kMaxInput)
        return 0;
    const uint8_t seed = data[0];
    const TextEncoding encoding = data[1] & 1 ? TextEncoding::Latin1 : TextEncoding::Utf8;
    const bool raw = data[1] & 2;
    const std::string in(reinterpret_cast<const char *>(data + 2), size - 2);

    const Filtered whole = FilterInReads(in, 0), cut = FilterInReads(in, seed);
    FUZZ_CHECK(whole.text == cut.text, "the cuts changed the text");
    FUZZ_CHECK(whole.changes.size() == cut.changes.size(), "the cuts changed the colours");
    for (size_t i = 0; i < whole.changes.size(); ++i)
        FUZZ_CHECK(whole.changes[i].offset == cut.changes[i].offset &&
                       whole.changes[i].attr == cut.changes[i].attr,
                   "the cuts moved a colour change");
    CheckRuns(whole);
    CheckRuns(cut);
    std::vector<char> removed(in.begin(), in.end());
    EscapeFilter plain;
    const size_t kept = FilterEscapes(plain, removed.data(), removed.size(), removed.data());
    FUZZ_CHECK(std::string(removed.data(), kept) == whole.text,
               "colour mode kept other text than remove mode");

    TextAttr attr;
    ApplySgr(attr, in);
    FUZZ_CHECK(AttrValid(attr), "SGR made an invalid attribute of \"" + Shown(in) + "\"");

    // The kept text and the raw bytes line by line, as the display would get them.
    for (const std::string *text : {&whole.text, &in}) {
        for (size_t from = 0; from <= text->size();) {
            size_t end = text->find('\n', from);
            if (end == std::string::npos)
                end = text->size();
            const std::string_view line = std::string_view(*text).substr(from, end - from);
            CheckCells(line, CellOptions{encoding, raw, true});
            CheckCells(line, CellOptions{encoding, raw, false});
            from = end + 1;
        }
    }
    return 0;
}
