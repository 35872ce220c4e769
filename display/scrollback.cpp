// Appending to and erasing the scrollback ring, with the backspace filter.
#include "display/scrollback.h"

#include <cassert>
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
static void filter_slow(char *dst, size_t *len, uint32_t *lineFeeds, const char *src, size_t n,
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

// Almost every piece holds no backspace and fits the line store: it is copied as it is, and
// only its line feeds are counted.
static void filter_append(char *dst, size_t *len, uint32_t *lineFeeds, const char *src, size_t n,
                          size_t limit) {
    if (*len + n + 2 >= limit || std::memchr(src, '\b', n)) {
        filter_slow(dst, len, lineFeeds, src, n, limit);
        return;
    }
    for (const char *p = src, *end = src + n;
         (p = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)))); ++p)
        ++*lineFeeds;
    if (dst + *len != src)
        std::memmove(dst + *len, src, n);
    *len += n;
    dst[*len] = '\0';
}

size_t ApplyBackspaces(char *text) {
    size_t len = 0;
    uint32_t lineFeeds = 0;
    size_t n = std::strlen(text);
    filter_slow(text, &len, &lineFeeds, text, n, SIZE_MAX);
    return len;
}

size_t ShownLength(const char *line) {
    const char *lf = std::strchr(line, '\n');
    return lf ? size_t(lf - line) : std::strlen(line);
}

std::string_view NewestShownText(const Scrollback &ring) {
    uint32_t s = ring.newest;
    for (uint32_t k = 0; k < 2 && k < ring.lineCount; ++k, s = SlotBefore(s))
        if (const char *line = ring.line(s); line && ShownLength(line) > 0)
            return std::string_view(line, ShownLength(line));
    return {};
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

void Scrollback::set_newest(char *line, size_t length, size_t bytes, uint32_t lineFeeds) {
    lines[newest] = line;
    capacity[newest] = uint32_t(bytes);
    newestLength = length;
    newestCapacity = bytes;
    newestLineFeeds = lineFeeds;
    if (lineCount < kRingSlots)
        ++lineCount;
}

AppendResult Scrollback::start_line(char *text) {
    newest = SlotAfter(newest);
    std::free(lines[newest]); // the oldest line when the ring is full
    size_t n = std::strlen(text);
    size_t len = 0;
    uint32_t lineFeeds = 0;
    filter_append(text, &len, &lineFeeds, text, n, kLineBytes);
    size_t bytes = n + 1;
    if (bytes > len + 1 + 4096) {
        // A huge text cut to the line limit gives back what it no longer needs.
        if (char *shrunk = static_cast<char *>(std::realloc(text, len + 1))) {
            text = shrunk;
            bytes = len + 1;
        }
    }
    set_newest(text, len, bytes, lineFeeds);
    return AppendResult::NewLine;
}

// The slot's allocation is kept when the line fits it and does not waste most of it; a
// line that once was long gives its room back.
AppendResult Scrollback::start_line(std::string_view text) {
    newest = SlotAfter(newest);
    size_t need = text.size() + 1;
    if (need > kLineBytes)
        need = kLineBytes;
    char *line = lines[newest];
    size_t bytes = capacity[newest];
    if (!line || bytes < need || bytes > 4 * need + 256) {
        std::free(line);
        bytes = need < 64 ? 64 : need;
        line = static_cast<char *>(std::malloc(bytes));
        if (!line) { // out of memory: the slot holds an empty line
            lines[newest] = nullptr;
            line = static_cast<char *>(std::calloc(1, 1));
            bytes = 1;
            text = {};
        }
    }
    size_t len = 0;
    uint32_t lineFeeds = 0;
    filter_append(line, &len, &lineFeeds, text.data(), text.size(), kLineBytes);
    set_newest(line, len, bytes, lineFeeds);
    return AppendResult::NewLine;
}

// The joined line grows in place, doubling its allocation, so a long line arriving in many
// small pieces costs time in proportion to its length, not to its length squared.
AppendResult Scrollback::continue_line(std::string_view text) {
    size_t n = text.size();
    size_t need = newestLength + n + 1;
    if (need > kLineBytes)
        need = kLineBytes;
    if (need > newestCapacity) {
        size_t bytes = newestCapacity * 2;
        if (bytes < need)
            bytes = need;
        if (bytes > kLineBytes)
            bytes = kLineBytes;
        char *grown = static_cast<char *>(std::realloc(lines[newest], bytes));
        if (!grown)
            return AppendResult::NewestChanged; // out of memory: the line stays as it was
        lines[newest] = grown;
        newestCapacity = bytes;
        capacity[newest] = uint32_t(bytes);
    }
    filter_append(lines[newest], &newestLength, &newestLineFeeds, text.data(), n, kLineBytes);
    return AppendResult::NewestChanged;
}

AppendResult Scrollback::append(OwnedText text) {
    assert(text && "the ring is handed text, never nothing");
    if (!lines[newest])
        erase();
    if (newestLineFeeds > 0)
        return start_line(text.release());
    return continue_line(std::string_view(text.get(), std::strlen(text.get())));
}

AppendResult Scrollback::append(std::string_view text) {
    if (const void *zero = std::memchr(text.data(), '\0', text.size()))
        text = text.substr(0, size_t(static_cast<const char *>(zero) - text.data()));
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
    capacity.fill(0);
    lines[0] = static_cast<char *>(std::calloc(1, 1));
    capacity[0] = 1;
    newestLength = 0;
    newestCapacity = 1;
    newestLineFeeds = 0;
    lineCount = 1;
    newest = 0;
}
