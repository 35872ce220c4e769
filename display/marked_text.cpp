// Marked size and marked text for printing. Empty slots in the mark are skipped.
#include "display/marked_text.h"

#include "display/marking.h"

#include <cstring>

// Sizes and copies the marked lines. The size is an upper bound: lines "ab" and "c" give 2 + 4 + 3
// = 9, while the copy returns 3 + 2 + 1 = 6.
size_t MarkedSize(const DisplayData *d) {
    if (!d->markShown)
        return 0;
    size_t size = 2;
    ForEachMarkedLine(d, [&](const char *line) {
        size += std::strlen(line) + 2;
        return true;
    });
    return size;
}

size_t GetMarked(const DisplayData *d, size_t size, char *buf) {
    if (!d->markShown)
        return 0;
    if (!buf)
        size = 0;
    if (size)
        std::memset(buf, 0, size);
    size_t used = 0;
    ForEachMarkedLine(d, [&](const char *line) {
        size_t len = std::strlen(line);
        // The first line that does not fit ends the copy, even if a later one would.
        if (used + len + 1 + 1 > size)
            return false;
        std::memcpy(buf + used, line, len + 1);
        used += len + 1;
        return true;
    });
    return used + 1;
}
