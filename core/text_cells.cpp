// NextCell and the column arithmetic over it. Runs of plain ASCII bytes, each a cell of its own,
// are passed over in blocks; only the bytes around the others are decoded.
#include "core/text_cells.h"

#include "core/char_width.h"

#include <cstring>

namespace {

bool plain(unsigned char c, const CellOptions &o) {
    if (o.encoding == TextEncoding::Utf8 && c >= 0x80)
        return false;
    return !o.raw || !ShownAsControl(c, o.encoding);
}

// Plain bytes from `from` on.
size_t plain_run(std::string_view s, const CellOptions &o, size_t from) {
    if (!o.raw && o.encoding == TextEncoding::Latin1)
        return s.size() - from;
    size_t i = from;
    if (!o.raw) {
        // Eight bytes at a time while none has its high bit set.
        for (; i + 8 <= s.size(); i += 8) {
            uint64_t word;
            std::memcpy(&word, s.data() + i, 8);
            if (word & 0x8080808080808080ull)
                break;
        }
    }
    while (i < s.size() && plain(static_cast<unsigned char>(s[i]), o))
        ++i;
    return i - from;
}

void single(Cell *cell, size_t at, char32_t cp, CellKind kind, uint8_t width) {
    cell->begin = uint32_t(at);
    cell->end = cell->marks = uint32_t(at + 1);
    cell->cp = cp;
    cell->kind = kind;
    cell->width = width;
}

// The zero-width characters from `at` on, which sit on the cell before them.
size_t marks_end(std::string_view s, size_t at) {
    while (at < s.size() && static_cast<unsigned char>(s[at]) >= 0x80) {
        const Utf8Step step = DecodeUtf8(s.substr(at));
        if (step.kind != Utf8Kind::Char || CharWidth(step.cp) != 0)
            break;
        at += step.length;
    }
    return at;
}

} // namespace

bool ShownAsControl(char32_t cp, TextEncoding encoding) {
    return (cp < 0x20 && cp != '\n') || cp == 0x7F ||
           (encoding == TextEncoding::Utf8 && cp >= 0x80 && cp <= 0x9F);
}

ControlForm ControlShown(char32_t cp) {
    if (cp == 0x7F)
        return {'^', '?'};
    if (cp >= 0x80)
        return {'~', char((cp - 0x40) & 0x7F)};
    return {'^', char((cp + 0x40) & 0x7F)};
}

bool NextCell(CellCursor &c, Cell *cell) {
    const std::string_view s = c.line;
    const CellOptions &o = c.options;
    const size_t i = c.pos;
    if (i >= s.size())
        return false;
    const auto b = static_cast<unsigned char>(s[i]);
    const bool control = o.raw && ShownAsControl(b, o.encoding);
    if (o.encoding == TextEncoding::Latin1) {
        single(cell, i, b, control ? CellKind::Control : CellKind::Char, control ? 2 : 1);
        c.pos = i + 1;
        return true;
    }
    size_t length = 1;
    if (b < 0x80) {
        single(cell, i, b, control ? CellKind::Control : CellKind::Char, control ? 2 : 1);
    } else {
        const Utf8Step step = DecodeUtf8(s.substr(i));
        if (step.kind == Utf8Kind::Incomplete && !o.finished) {
            cell->begin = uint32_t(i);
            cell->end = cell->marks = uint32_t(s.size());
            cell->cp = b;
            cell->kind = CellKind::Pending;
            cell->width = 0;
            c.pos = s.size();
            return true;
        }
        if (step.kind != Utf8Kind::Char) {
            // Read as Latin-1, a stray byte of 0x80 to 0x9F is a C1 control, shown as one.
            const bool c1 = o.raw && b <= 0x9F;
            single(cell, i, b, c1 ? CellKind::Control : CellKind::Byte, c1 ? 2 : 1);
        } else {
            length = step.length;
            const bool c1 = o.raw && ShownAsControl(step.cp, o.encoding);
            const int w = c1 ? 2 : CharWidth(step.cp);
            // A mark with nothing before it to sit on has a cell of its own.
            single(cell, i, step.cp, c1 ? CellKind::Control : CellKind::Char, uint8_t(w ? w : 1));
        }
    }
    const size_t end = marks_end(s, i + length);
    cell->marks = uint32_t(i + length);
    cell->end = uint32_t(end);
    c.pos = end;
    return true;
}

std::vector<Cell> LineCells(std::string_view line, CellOptions options) {
    std::vector<Cell> cells;
    cells.reserve(line.size());
    CellCursor c{line, options};
    Cell cell;
    while (NextCell(c, &cell))
        cells.push_back(cell);
    return cells;
}

size_t PlainPrefix(std::string_view line, CellOptions options) {
    return plain_run(line, options, 0);
}

// The three walks below take the plain bytes of a run but its last one as single cells, and
// hand that last one, which marks may follow, to NextCell with whatever is not plain.
uint32_t LineWidth(std::string_view line, CellOptions options) {
    uint32_t width = 0;
    CellCursor c{line, options};
    Cell cell;
    while (c.pos < line.size()) {
        const size_t run = plain_run(line, options, c.pos);
        if (run > 1) {
            width += uint32_t(run - 1);
            c.pos += run - 1;
        }
        NextCell(c, &cell);
        width += cell.width;
    }
    return width;
}

size_t ColumnToByte(std::string_view line, CellOptions options, uint32_t column) {
    uint32_t width = 0;
    CellCursor c{line, options};
    Cell cell;
    while (c.pos < line.size()) {
        const size_t run = plain_run(line, options, c.pos);
        if (run > 1) {
            if (column < width + run - 1)
                return c.pos + (column - width);
            width += uint32_t(run - 1);
            c.pos += run - 1;
        }
        NextCell(c, &cell);
        if (cell.kind == CellKind::Pending)
            break;
        if (column < width + cell.width)
            return cell.begin;
        width += cell.width;
    }
    return line.size();
}

uint32_t ByteToColumn(std::string_view line, CellOptions options, size_t offset) {
    uint32_t width = 0;
    CellCursor c{line, options};
    Cell cell;
    while (c.pos < line.size()) {
        const size_t run = plain_run(line, options, c.pos);
        if (run > 1) {
            if (offset < c.pos + run - 1)
                return width + uint32_t(offset - c.pos);
            width += uint32_t(run - 1);
            c.pos += run - 1;
        }
        NextCell(c, &cell);
        if (offset < cell.end)
            return width;
        width += cell.width;
    }
    return width;
}
