// TrimRight and TrimLeft.
#include "core/text_trim.h"

#include <cstring>

// Both functions edit the caller's writable, terminated buffer and return the same pointer, so
// calls can be nested.
char *TrimRight(char *text) {
    size_t n = std::strlen(text);
    while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == ' ' || text[n - 1] == '\n' ||
                     text[n - 1] == '\t'))
        --n;
    text[n] = '\0';
    return text;
}

char *TrimLeft(char *text) {
    size_t skip = 0;
    while (text[skip] == ' ' || text[skip] == '\n' || text[skip] == '\b')
        ++skip;
    // Source and target overlap, hence memmove; the + 1 moves the terminator too.
    if (skip)
        std::memmove(text, text + skip, std::strlen(text + skip) + 1);
    return text;
}
