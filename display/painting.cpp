// Painting of the display window: rows bottom-up from (d, d), marked lines in blue.
#include "display/painting.h"

#include "display/found_line.h"
#include "display/marking.h"
#include "display/view_text.h"
#include "display/view_update.h"
#include "platform/ui/paint.h"

#include <algorithm>
#include <string_view>

// The found line's strip, as far as it lies in what is being painted.
static void fill_found_row(PaintContext *pc, const Rect &update, const Rect &row) {
    Rect r{std::max(row.left, update.left), std::max(row.bottom, update.bottom),
           std::min(row.right, update.right), std::min(row.top, update.top)};
    if (r.right > r.left && r.top > r.bottom)
        pc->fillRect(r, COLOR_FOUND);
}

void PaintDisplay(const DisplayData *d, PaintContext *pc) {
    Rect update = pc->updateRect();
    if (update.right > update.left && update.top > update.bottom)
        pc->fillRect(update, d->textBundle.backColor);
    int32_t h = RowHeight(d);
    if (h <= 0)
        return; // no fixed-pitch bitmap font on this screen: the window stays blank
    pc->selectFont(d->fontRequest.match);
    int32_t descent = d->currentFont->lowerDescent;
    int32_t x = descent, y = descent;
    // Text past the right edge is never seen; a fixed-pitch font lets long lines be cut
    // to what fits before they reach the drawing code.
    int32_t width = d->currentFont->avgCharWidth;
    size_t fits = SIZE_MAX;
    if (width > 0) {
        int32_t columns = (d->clientRect.right - x) / width + 2;
        fits = columns > 0 ? size_t(columns) : 0;
    }
    // Rows still to be scrolled in (appends since the last flush) are not on the screen yet:
    // the screen shows the view of the last flush, and a paint must match it, or the next
    // flush would scroll freshly drawn rows past their place. Rows above the oldest line the
    // ring holds stay blank, however far back the view is.
    uint32_t s = ShownBottom(d);
    uint32_t n = LinesFrom(d, s);
    if (n > d->visibleRows)
        n = d->visibleRows;
    while (d->ring.lines[s] && n > 0) {
        size_t len = ShownLength(d->ring.lines[s]);
        if (len > fits)
            len = fits;
        if (SlotFound(d, s))
            fill_found_row(pc, update, Rect{0, y - descent, d->clientRect.right, y - descent + h});
        Color c = SlotMarked(d, s) ? COLOR_BLUE : d->textBundle.color;
        pc->drawText(x, y, std::string_view(d->ring.lines[s], len), c);
        y += h;
        s = SlotBefore(s);
        --n;
    }
}
