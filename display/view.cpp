// The view's window and the rows that fit in it.
#include "display/view.h"

// A row height of 0 makes visibleRows 0 until SetViewArea is called again with a real one.
void AttachView(DisplayView *v, Window window, const Rect &clientRect) {
    v->window = window;
    SetViewArea(v, clientRect, 0);
}

void SetViewArea(DisplayView *v, const Rect &clientRect, int32_t rowHeight) {
    v->clientRect = clientRect;
    v->rowHeight = rowHeight;
    v->visibleRows = FittingRows(clientRect, rowHeight);
}

// Top less bottom, as y counts up; a partial row is dropped, so height 100 with rows of 16 gives
// 6.
uint32_t FittingRows(const Rect &clientRect, int32_t rowHeight) {
    int32_t height = clientRect.top - clientRect.bottom;
    return rowHeight > 0 && height > 0 ? uint32_t(height / rowHeight) : 0;
}
