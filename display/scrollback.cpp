// Appending to and erasing the scrollback ring, with the backspace filter.
#include "display/scrollback.h"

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

Scrollback::Scrollback() {
    erase();
}

// Only filled slots are freed: a ring is often mostly empty, and freeing nothing 10240 times
// is not free under a memory checker.
Scrollback::~Scrollback() {
    for (char *line : lines)
        if (line)
            std::free(line);
}

AppendResult Scrollback::start_line(char *text) {
    newest = SlotAfter(newest);
    std::free(lines[newest]); // the oldest line when the ring is full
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
    lines[newest] = text;
    newestLength = len;
    newestCapacity = capacity;
    newestLineFeeds = lineFeeds;
    if (lineCount < kRingSlots)
        ++lineCount;
    return AppendResult::NewLine;
}

// The joined line grows in place, doubling its allocation, so a long line arriving in many
// small pieces costs time in proportion to its length, not to its length squared.
AppendResult Scrollback::continue_line(char *text) {
    size_t n = std::strlen(text);
    size_t need = newestLength + n + 1;
    if (need > kLineBytes)
        need = kLineBytes;
    if (need > newestCapacity) {
        size_t capacity = newestCapacity * 2;
        if (capacity < need)
            capacity = need;
        if (capacity > kLineBytes)
            capacity = kLineBytes;
        char *grown = static_cast<char *>(std::realloc(lines[newest], capacity));
        if (!grown) {
            std::free(text); // out of memory: the piece is lost, the line stays as it was
            return AppendResult::NewestChanged;
        }
        lines[newest] = grown;
        newestCapacity = capacity;
    }
    filter_append(lines[newest], &newestLength, &newestLineFeeds, text, n, kLineBytes);
    std::free(text);
    return AppendResult::NewestChanged;
}

AppendResult Scrollback::append(char *text) {
    if (!lines[newest])
        erase();
    if (newestLineFeeds > 0)
        return start_line(text);
    return continue_line(text);
}

void Scrollback::erase() {
    for (char *&line : lines) {
        if (line)
            std::free(line);
        line = nullptr;
    }
    lines[0] = static_cast<char *>(std::calloc(1, 1));
    newestLength = 0;
    newestCapacity = 1;
    newestLineFeeds = 0;
    lineCount = 1;
    newest = 0;
}
