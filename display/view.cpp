// The view's window, the rows that fit in it and the cells that fit in a row.
#include "display/view.h"

static void fit_columns(DisplayView *v) {
    const int64_t width = int64_t(v->clientRect.right - v->clientRect.left) - v->textLeft;
    const int64_t columns = v->cellWidth64 > 0 && width > 0 ? width * 64 / v->cellWidth64 : 0;
    v->columns = columns > 0 ? uint32_t(columns) : 1;
}

void AttachView(DisplayView *v, Window window, const Rect &clientRect) {
    v->window = window;
    SetViewArea(v, clientRect, 0);
}

void SetViewArea(DisplayView *v, const Rect &clientRect, int32_t rowHeight) {
    v->clientRect = clientRect;
    v->rowHeight = rowHeight;
    v->visibleRows = FittingRows(clientRect, rowHeight);
    fit_columns(v);
}

void SetViewCells(DisplayView *v, int32_t textLeft, int32_t cellWidth64) {
    v->textLeft = textLeft;
    v->cellWidth64 = cellWidth64;
    fit_columns(v);
}

uint32_t FittingRows(const Rect &clientRect, int32_t rowHeight) {
    int32_t height = clientRect.top - clientRect.bottom;
    return rowHeight > 0 && height > 0 ? uint32_t(height / rowHeight) : 0;
}
