// The wheel and the scroll bar of the display: moves through the ring by review's rules.
#include "display/scroll_view.h"

#include "display/display_bar.h"
#include "display/display_data.h"
#include "display/review.h"
#include "display/view_moves.h"
#include "display/view_rows.h"
#include "display/wheel.h"

void WheelTurn(DisplayData *d, int32_t turn) {
    const int32_t notches = WheelNotches(&d->wheel, turn);
    if (notches > 0) {
        if (!d->view.reviewMode)
            SetReview(d, true);
        for (uint32_t i = 0; i < uint32_t(notches) * kWheelLines; ++i)
            ReviewLineUp(d);
    } else if (notches < 0) {
        for (uint32_t i = 0; i < uint32_t(-notches) * kWheelLines && d->view.reviewMode; ++i)
            ReviewLineDown(d);
    }
}

// A move of more rows than the window shows repaints it once rather than scrolling row by row.
void ScrollBarMoved(DisplayData *d, int32_t position) {
    const uint32_t to = AgeAtPosition(d->view, d->ring, position);
    const uint32_t age = ViewAge(d->view, d->ring);
    if (to > age) {
        if (!d->view.reviewMode)
            SetReview(d, true);
        const uint32_t k = to - age;
        if (k < d->view.visibleRows)
            for (uint32_t i = 0; i < k; ++i)
                ReviewLineUp(d);
        else
            ViewJumpBack(&d->view, k);
    } else if (to < age && d->view.reviewMode) {
        const uint32_t k = age - to;
        if (to == 0) {
            SetReview(d, false); // back at the newest line
        } else if (k < d->view.visibleRows && k < d->view.reviewOffset) {
            for (uint32_t i = 0; i < k; ++i)
                ReviewLineDown(d);
        } else {
            ViewJumpForward(&d->view, k);
        }
    }
}
