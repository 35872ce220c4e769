// Searching the scrollback ring for the kept, upper-cased search text.
#include "display/search.h"

#include "display/found_line.h"
#include "display/review.h"
#include "display/view_text.h"
#include "display/view_update.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

static char upper(char c) {
    return char(std::toupper(static_cast<unsigned char>(c)));
}

// Whether the upper-cased pattern occurs in the line as upper-cased byte by byte; the same
// as searching an upper-cased copy, without making one per line.
static bool contains_upper(const char *line, const char *pattern) {
    size_t n = std::strlen(pattern);
    for (const char *p = line;; ++p) {
        size_t i = 0;
        while (i < n && p[i] && upper(p[i]) == pattern[i])
            ++i;
        if (i == n)
            return true;
        if (!*p)
            return false;
    }
}

bool SearchStart(DisplayData *d, char *text) {
    if (!text)
        return false;
    for (char *p = text; *p; ++p)
        *p = upper(*p);
    size_t n = std::strlen(text);
    d->searchText.reset(static_cast<char *>(std::malloc(n + 1)));
    if (!d->searchText)
        return false;
    std::memcpy(d->searchText.get(), text, n + 1);
    return SearchNext(d);
}

bool SearchNext(DisplayData *d) {
    if (!d->searchText)
        return false;
    // Lines above the lowest row, counted from the view's true place: lines that arrived in
    // review mode are not in reviewOffset, and a full ring would lead the search on into them.
    int64_t n = int64_t(LinesFrom(d, d->bottom)) - 1;
    uint32_t s = d->bottom, steps = 0;
    while (n > 0) {
        s = SlotBefore(s);
        ++steps;
        --n;
        if (!d->ring.lines[s])
            return false; // lines arrived in review mode: nothing lies above here
        if (contains_upper(d->ring.lines[s], d->searchText.get())) {
            d->bottom = s;
            d->reviewOffset += steps;
            SetReview(d, true);
            ShowFound(d, s);
            RepaintAll(d);
            return true;
        }
    }
    return false;
}
