// Appending to and erasing the scrollback ring, with the backspace filter.
#include "display/ring.h"

#include <cstdlib>
#include <cstring>

// The filter treats the text as a stack: a backspace pops the character before it, if
// any, else it goes alone. Stored text never holds a backspace, so continuing a line only
// needs to run over the new piece, never over what is already stored.
//
// `dst` holds *len filtered characters; src (n bytes) is appended through the filter.
// dst may equal src (writing never overtakes reading), and needs room for
// min(*len + n, limit - 1) + 1 bytes: characters other than the line feed are dropped once
// the line has limit - 2 of them, so that a line feed and the zero still fit.
static void filter_append(char *dst, size_t *len, uint32_t *lineFeeds, const char *src, size_t n,
                          size_t limit) {
    size_t out = *len;
    for (size_t i = 0; i < n; ++i) {
        char c = src[i];
        if (c == '\b') {
            if (out > 0 && dst[--out] == '\n')
                --*lineFeeds;
            continue;
        }
        if (c == '\n') {
            if (out + 1 >= limit)
                continue;
            ++*lineFeeds;
        } else if (out + 2 >= limit) {
            continue;
        }
        dst[out++] = c;
    }
    dst[out] = '\0';
    *len = out;
}

size_t ApplyBackspaces(char *text) {
    size_t len = 0;
    uint32_t lineFeeds = 0;
    size_t n = std::strlen(text);
    filter_append(text, &len, &lineFeeds, text, n, SIZE_MAX);
    return len;
}

size_t ShownLength(const char *line) {
    const char *lf = std::strchr(line, '\n');
    return lf ? size_t(lf - line) : std::strlen(line);
}

static AppendResult start_line(DisplayData *d, char *text) {
    d->newest = SlotAfter(d->newest);
    std::free(d->lines[d->newest]); // the oldest line when the ring is full
    size_t n = std::strlen(text);
    size_t len = 0;
    uint32_t lineFeeds = 0;
    filter_append(text, &len, &lineFeeds, text, n, kLineBytes);
    size_t capacity = n + 1;
    if (capacity > len + 1 + 4096) {
        // A huge text cut to the line limit gives back what it no longer needs.
        if (char *shrunk = static_cast<char *>(std::realloc(text, len + 1))) {
            text = shrunk;
            capacity = len + 1;
        }
    }
    d->lines[d->newest] = text;
    d->newestLength = len;
    d->newestCapacity = capacity;
    d->newestLineFeeds = lineFeeds;
    if (d->lineCount < kRingSlots)
        ++d->lineCount;
    if (!d->reviewMode) {
        d->bottom = d->newest;
        d->reviewOffset = 0;
    }
    return AppendResult::NewLine;
}

// The joined line grows in place, doubling its allocation, so a long line arriving in many
// small pieces costs time in proportion to its length, not to its length squared.
static AppendResult continue_line(DisplayData *d, char *text) {
    size_t n = std::strlen(text);
    size_t need = d->newestLength + n + 1;
    if (need > kLineBytes)
        need = kLineBytes;
    if (need > d->newestCapacity) {
        size_t capacity = d->newestCapacity * 2;
        if (capacity < need)
            capacity = need;
        if (capacity > kLineBytes)
            capacity = kLineBytes;
        char *grown = static_cast<char *>(std::realloc(d->lines[d->newest], capacity));
        if (!grown) {
            std::free(text); // out of memory: the piece is lost, the line stays as it was
            return AppendResult::NewestChanged;
        }
        d->lines[d->newest] = grown;
        d->newestCapacity = capacity;
    }
    filter_append(d->lines[d->newest], &d->newestLength, &d->newestLineFeeds, text, n, kLineBytes);
    std::free(text);
    return AppendResult::NewestChanged;
}

AppendResult RingAppend(DisplayData *d, char *text) {
    if (!d->lines[d->newest])
        RingErase(d);
    if (d->newestLineFeeds > 0)
        return start_line(d, text);
    return continue_line(d, text);
}

void RingErase(DisplayData *d) {
    for (char *&line : d->lines) {
        std::free(line);
        line = nullptr;
    }
    d->lines[0] = static_cast<char *>(std::calloc(1, 1));
    d->newestLength = 0;
    d->newestCapacity = 1;
    d->newestLineFeeds = 0;
    d->lineCount = 1;
    d->newest = d->bottom = 0;
    d->reviewOffset = 0;
    d->markFirst = d->markLast = d->markAnchor = 0;
    d->markShown = 0;
}
