// Painting of the display window: rows bottom-up from (d, d), each by paint_row(). A plain
// row (one byte a cell, no colours) is drawn as text, the fast way; any other as cells, each
// in its colours and style.
#include "display/painting.h"

#include "core/palette.h"
#include "core/utf8.h"
#include "display/display_data.h"
#include "display/view_rows.h"
#include "platform/ui/paint.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Where a row is drawn: its strip of the window and the baseline point of its text.
struct RowPlace {
    Rect strip;
    int32_t x, y;
};
// What a row shows: the bytes of its line on it (from `begin` of the line's shown text),
// the line's colours, and how the line is drawn.
struct RowLook {
    std::string_view text; // the row's bytes
    size_t begin = 0;      // where they begin in the line, which the runs count from
    const AttrRuns *runs = nullptr;
    CellOptions cells;
    uint32_t skip = 0;   // columns of the row left of the window (lines cut and moved sideways)
    uint32_t fits = 0;   // columns that can be seen
    Color color = 0;     // of plain text: the text colour, or the mark's
    bool marked = false; // drawn in the mark's colour on the default background
    bool found = false;  // on the found line's strip
};
// What paint_row needs besides the row.
struct Painter {
    PaintContext *pc;
    Rect update;
    DisplayLook look;
    Theme theme;
    int32_t cellWidth64;
    std::string *text;             // scratch: the row's characters for drawCells
    std::vector<PaintCell> *cells; // scratch: its cells
};

// The part of `r` that lies in what is being painted.
Rect clipped(const Rect &r, const Rect &update) {
    return Rect{std::max(r.left, update.left), std::max(r.bottom, update.bottom),
                std::min(r.right, update.right), std::min(r.top, update.top)};
}

void fill_clipped(PaintContext *pc, const Rect &update, const Rect &r, Color c) {
    const Rect part = clipped(r, update);
    if (part.right > part.left && part.top > part.bottom)
        pc->fillRect(part, c);
}

// Each byte is a cell of its own there, and the text way draws it as the cells would.
bool plain_row(const RowLook &look) {
    if (look.runs && !look.runs->empty())
        return false;
    if (look.cells.encoding == TextEncoding::Latin1 && !look.cells.raw)
        return true;
    return PlainPrefix(look.text, look.cells) == look.text.size();
}

// The pixel where column c of a row begins.
int32_t column_x(const RowPlace &at, int32_t cellWidth64, uint32_t c) {
    return at.x + int32_t(int64_t(c) * cellWidth64 / 64);
}

uint8_t cell_style(TextAttr a) {
    return uint8_t((a.flags & ATTR_BOLD ? CELL_BOLD : 0) |
                   (a.flags & ATTR_ITALIC ? CELL_ITALIC : 0) |
                   (a.flags & ATTR_UNDERLINE ? CELL_UNDERLINE : 0));
}

// The colours a cell is painted in. A marked line is in the mark's colour on the default
// background, the found line's text on its strip: their own backgrounds give way, and reverse
// with them, so the mark and the find stay visible over any colours.
CellColors colors_of(TextAttr a, const Painter &p, const RowLook &look) {
    if (look.marked)
        return CellColors{look.color, p.look.background};
    if (look.found) {
        a.flags &= uint8_t(~ATTR_REVERSE);
        a.bg = 0;
        a.bgKind = COLOR_KIND_DEFAULT;
    }
    CellColors c = ResolveColors(a, p.theme);
    if (look.found)
        c.bg = p.look.found;
    return c;
}

// Adds a cell showing `chars` (UTF-8) at `column`.
void add_cell(const Painter &p, uint32_t column, uint8_t width, std::string_view chars, Color color,
              uint8_t style) {
    PaintCell c;
    c.column = column;
    c.width = width;
    c.textBegin = uint32_t(p.text->size());
    p.text->append(chars);
    c.textEnd = uint32_t(p.text->size());
    c.color = color;
    c.style = style;
    p.cells->push_back(c);
}

// The characters a cell shows: in UTF-8 its character and the marks on it as they are, a byte
// that is no UTF-8 as its Latin-1 character; in Latin-1 each byte as its character. A control
// character shows nothing (in raw mode its caret form, two cells).
void add_shown_cell(const Painter &p, const RowLook &look, const Cell &cell, uint32_t column,
                    Color color, uint8_t style) {
    if (cell.kind == CellKind::Pending)
        return;
    if (cell.kind == CellKind::Control) {
        const ControlForm form = ControlShown(cell.cp);
        add_cell(p, column, 1, std::string_view(&form.first, 1), color, style);
        add_cell(p, column + 1, 1, std::string_view(&form.second, 1), color, style);
        return;
    }
    if (cell.cp < 0x20 || (cell.cp >= 0x7F && cell.cp < 0xA0))
        return;
    char utf8[4];
    const size_t n = look.cells.encoding == TextEncoding::Utf8 && cell.kind == CellKind::Char
                         ? 0
                         : EncodeUtf8(cell.cp, utf8);
    std::string_view chars = n ? std::string_view(utf8, n)
                               : look.text.substr(cell.begin - look.begin, cell.end - cell.begin);
    if (n && cell.end > cell.marks) { // marks on a Latin-1 byte (UTF-8 only): kept as they are
        std::string joined(chars);
        joined.append(look.text.substr(cell.marks - look.begin, cell.end - cell.marks));
        add_cell(p, column, cell.width, joined, color, style);
        return;
    }
    add_cell(p, column, cell.width, chars, color, style);
}

// A row drawn cell by cell: backgrounds first, run by run, then the characters in one call.
void paint_cells(const Painter &p, const RowPlace &at, const RowLook &look) {
    p.text->clear();
    p.cells->clear();
    CellCursor cursor{look.text, look.cells};
    // The cursor walks the row's bytes; cell offsets count from the line's shown text.
    Cell cell;
    uint32_t column = 0;
    size_t run = look.runs && !look.runs->empty() ? RunIndexAt(*look.runs, look.begin) : 0;
    const Color rowColor = look.found ? p.look.found : p.look.background;
    Color fillColor = rowColor;
    uint32_t fillFrom = 0;
    auto flush_fill = [&](uint32_t to) {
        if (fillColor != rowColor && to > fillFrom) {
            const Rect r{column_x(at, p.cellWidth64, fillFrom), at.strip.bottom,
                         column_x(at, p.cellWidth64, to), at.strip.top};
            fill_clipped(p.pc, p.update, r, fillColor);
        }
    };
    while (NextCell(cursor, &cell)) {
        cell.begin += uint32_t(look.begin);
        cell.end += uint32_t(look.begin);
        cell.marks += uint32_t(look.begin);
        const uint32_t width = cell.kind == CellKind::Control ? 2 : cell.width;
        const uint32_t first = column;
        column += width;
        if (first < look.skip)
            continue; // left of the window, or cut by its left edge
        const uint32_t shown = first - look.skip;
        if (shown >= look.fits)
            break;
        TextAttr attr;
        if (look.runs && !look.runs->empty()) {
            while (run + 1 < look.runs->size() && (*look.runs)[run + 1].begin <= cell.begin)
                ++run;
            attr = (*look.runs)[run].begin <= cell.begin ? (*look.runs)[run].attr : TextAttr{};
        }
        const CellColors colors = colors_of(attr, p, look);
        if (colors.bg != fillColor) {
            flush_fill(shown);
            fillColor = colors.bg;
            fillFrom = shown;
        }
        add_shown_cell(p, look, cell, shown, look.marked ? look.color : colors.fg,
                       cell_style(attr));
    }
    flush_fill(std::min(column > look.skip ? column - look.skip : 0, look.fits));
    p.pc->drawCells(at.x, at.y, *p.text, *p.cells);
}

// One row: the place every row's drawing goes through.
void paint_row(const Painter &p, const RowPlace &at, const RowLook &look) {
    if (look.found)
        fill_clipped(p.pc, p.update, at.strip, p.look.found);
    if (plain_row(look)) {
        const std::string_view text =
            look.skip < look.text.size() ? look.text.substr(look.skip) : std::string_view();
        p.pc->drawText(at.x, at.y, text.substr(0, std::min<size_t>(text.size(), look.fits)),
                       look.color);
        return;
    }
    // Cells outside what is being painted would be clipped away: they are not laid out.
    const Rect part = clipped(at.strip, p.update);
    if (part.right <= part.left || part.top <= part.bottom)
        return;
    paint_cells(p, at, look);
}

} // namespace

DisplayLook LookOf(Theme theme) {
    if (theme == Theme::Dark)
        return DisplayLook{DefaultForeground(theme), DefaultBackground(theme), 0x7AA2F7, 0x5C4B00};
    return DisplayLook{DefaultForeground(theme), DefaultBackground(theme), COLOR_BLUE, COLOR_FOUND};
}

void PaintDisplay(const DisplayData *d, PaintContext *pc) {
    const DisplayView &view = d->view;
    const TextBundle &bundle = d->fonts.textBundle;
    Rect update = pc->updateRect();
    if (update.right > update.left && update.top > update.bottom)
        pc->fillRect(update, bundle.backColor);
    const FontInfo *font = d->fonts.current;
    const int32_t h = RowHeight(d->fonts);
    if (!font || h <= 0)
        return; // no fixed-pitch bitmap font on this screen: the window stays blank
    pc->selectFont(d->fonts.request.match);
    const int32_t descent = font->lowerDescent;
    DisplayLook look = LookOf(bundle.theme);
    look.text = bundle.color;
    look.background = bundle.backColor;
    // Text past the right edge is never seen; a fixed-pitch font lets long lines be cut
    // to what fits before they reach the drawing code.
    uint32_t fits = UINT32_MAX;
    if (font->avgCharWidth > 0) {
        int32_t columns = (view.clientRect.right - descent) / font->avgCharWidth + 2;
        fits = columns > 0 ? uint32_t(columns) : 0;
    }
    if (view.counts.layout.wrap)
        fits = std::max(view.columns, 1u);
    std::string text;
    std::vector<PaintCell> cells;
    const Painter p{pc, update, look, bundle.theme, CellWidth64(d->fonts), &text, &cells};
    // Rows still to be scrolled in (appends since the last flush) are not on the screen yet:
    // the screen shows the view of the last flush, and a paint must match it, or the next
    // flush would scroll freshly drawn rows past their place.
    const LineRow bottom = ShownBottomRow(view);
    const uint32_t rows = RowsFilled(view, d->ring, bottom);
    LineRow at = bottom;
    for (uint32_t row = 0; row < rows;) {
        const uint32_t s = at.slot;
        if (!d->ring.line(s))
            break;
        const std::string_view shown = d->ring.shown(s);
        const uint32_t lineRows = RowsOfSlot(view, s);
        // A wrapped line wholly outside what is being painted is not broken into rows: its
        // rows would be clipped away.
        const uint32_t onScreen = std::min<uint32_t>(at.row + 1, rows - row);
        if (lineRows > 1 &&
            (int32_t(row + onScreen) * h <= update.bottom || int32_t(row) * h >= update.top)) {
            row += onScreen;
            at = LastRowOf(view, SlotBefore(s));
            continue;
        }
        const std::vector<WrapRow> starts =
            lineRows > 1 ? RowStarts(view, s) : std::vector<WrapRow>{WrapRow{}};
        RowLook base;
        base.runs = &d->ring.runs[s];
        base.cells = CellsOfSlot(view, s);
        base.skip = view.counts.layout.wrap ? 0 : view.sideways;
        base.fits = fits;
        base.marked = SlotMarked(d->marks, s);
        base.found = SlotFound(d->found, s);
        base.color = base.marked ? look.mark : bundle.color;
        // From the line's row on the lowest window row up to its first; a row the line no
        // longer has (it lost rows since the view was put there) stays blank.
        for (int64_t r = at.row; r >= 0 && row < rows; --r, ++row) {
            if (size_t(r) >= starts.size())
                continue;
            const int32_t top = int32_t(row) * h;
            const RowPlace place{Rect{0, top, view.clientRect.right, top + h}, descent,
                                 top + descent};
            const size_t begin = std::min<size_t>(starts[size_t(r)].begin, shown.size());
            const size_t end = size_t(r) + 1 < starts.size()
                                   ? std::min<size_t>(starts[size_t(r) + 1].begin, shown.size())
                                   : shown.size();
            RowLook rowLook = base;
            rowLook.text = shown.substr(begin, end - begin);
            rowLook.begin = begin;
            paint_row(p, place, rowLook);
        }
        at = LastRowOf(view, SlotBefore(s));
    }
}
