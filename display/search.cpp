// The search's way through the view.
#include "display/search.h"

#include "display/display_actions.h"
#include "display/display_data.h"
#include "display/review.h"
#include "display/search_text.h"
#include "display/view_moves.h"
#include "display/view_update.h"
#include "settings/preferences.h"

// Searches backwards from the view's lowest row; a match becomes that row, so the next search
// continues above it.
bool SearchStart(DisplayData *d, char *text) {
    if (!text || !SetSearchText(&d->search, text, PreferredEncoding()))
        return false;
    return SearchNext(d);
}

bool SearchNext(DisplayData *d) {
    SearchHit hit;
    if (!SearchBack(d->search, d->ring, d->view.bottom, &hit))
        return false;
    // hit.lines counts slots stepped back across the wrap: from slot 2 to 10239 is 3.
    ViewShowOlder(&d->view, hit.slot, hit.lines);
    SetReview(d, true);
    ShowFoundLine(d, hit.slot);
    RepaintAll(&d->view);
    return true;
}
