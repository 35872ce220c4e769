// Painting of the display window: rows bottom-up from (d, d), marked lines in blue.
#include "display/painting.h"

#include "display/display_data.h"
#include "display/display_theme.h"
#include "display/view_rows.h"
#include "platform/ui/paint.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace {
// Where a row is drawn: its strip of the window and the baseline point of its text.
struct RowPlace {
    Rect strip;
    int32_t x, y;
};
// What a row shows: the text drawn of its line, and how.
struct RowLook {
    std::string_view text;
    Color color;
    bool found;
};
} // namespace

// The found line's strip, as far as it lies in what is being painted.
static void fill_found_row(PaintContext *pc, const Rect &update, const Rect &row, Color found) {
    Rect r{std::max(row.left, update.left), std::max(row.bottom, update.bottom),
           std::min(row.right, update.right), std::min(row.top, update.top)};
    if (r.right > r.left && r.top > r.bottom)
        pc->fillRect(r, found);
}

// One row: the place every row's drawing goes through.
static void paint_row(PaintContext *pc, const Rect &update, const RowPlace &at, const RowLook &look,
                      Color found) {
    if (look.found)
        fill_found_row(pc, update, at.strip, found);
    pc->drawText(at.x, at.y, look.text, look.color);
}

void PaintDisplay(const DisplayData *d, PaintContext *pc) {
    const DisplayView &view = d->view;
    Rect update = pc->updateRect();
    if (update.right > update.left && update.top > update.bottom)
        pc->fillRect(update, d->fonts.textBundle.backColor);
    const FontInfo *font = d->fonts.current;
    const int32_t h = RowHeight(d->fonts);
    if (!font || h <= 0)
        return; // no fixed-pitch bitmap font on this screen: the window stays blank
    pc->selectFont(d->fonts.request.match);
    const int32_t descent = font->lowerDescent;
    // Text past the right edge is never seen; a fixed-pitch font lets long lines be cut
    // to what fits before they reach the drawing code.
    size_t fits = SIZE_MAX;
    if (font->avgCharWidth > 0) {
        int32_t columns = (view.clientRect.right - descent) / font->avgCharWidth + 2;
        fits = columns > 0 ? size_t(columns) : 0;
    }
    // Rows still to be scrolled in (appends since the last flush) are not on the screen yet:
    // the screen shows the view of the last flush, and a paint must match it, or the next
    // flush would scroll freshly drawn rows past their place.
    const uint32_t bottom = ShownBottom(view);
    const uint32_t rows = RowsFilled(view, d->ring, bottom);
    for (uint32_t row = 0; row < rows; ++row) {
        const uint32_t s = SlotOnRow(bottom, int32_t(row));
        const char *line = d->ring.line(s);
        if (!line)
            break;
        const int32_t top = int32_t(row) * h;
        const RowPlace at{Rect{0, top, view.clientRect.right, top + h}, descent, top + descent};
        const RowLook look{std::string_view(line, std::min(ShownLength(line), fits)),
                           SlotMarked(d->marks, s) ? MarkColor(d->fonts.textBundle)
                                                   : d->fonts.textBundle.color,
                           SlotFound(d->found, s)};
        paint_row(pc, update, at, look, FoundColor(d->fonts.textBundle));
    }
}
