// Keeping the search text and scanning the ring backwards for it.
#include "display/search_text.h"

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

bool SetSearchText(DisplaySearch *search, char *text) {
    for (char *p = text; *p; ++p)
        *p = upper(*p);
    size_t n = std::strlen(text);
    search->text.reset(static_cast<char *>(std::malloc(n + 1)));
    if (!search->text)
        return false;
    std::memcpy(search->text.get(), text, n + 1);
    return true;
}

// The lines older than `from` are counted from its place in the ring, not from how far the
// user moved the view (which leaves out lines that arrived in review mode): counted that way,
// a full ring would lead the search on into its newest lines.
bool SearchBack(const DisplaySearch &search, const Scrollback &ring, uint32_t from,
                SearchHit *hit) {
    if (!search.text)
        return false;
    int64_t n = int64_t(ring.linesFrom(from)) - 1;
    uint32_t s = from, steps = 0;
    while (n > 0) {
        s = SlotBefore(s);
        ++steps;
        --n;
        const char *line = ring.line(s);
        if (!line)
            return false; // lines arrived in review mode: nothing lies above here
        if (contains_upper(line, search.text.get())) {
            *hit = SearchHit{s, steps};
            return true;
        }
    }
    return false;
}
