// Marked size and marked text for printing. Empty slots in the mark are skipped.
#include "display/marked_text.h"

#include <cstring>

// Both functions walk the mark through ForEachMarkedLine, so they see the same lines in the same
// order; for the single line "abc" the size is 7, while GetMarked returns 5.
size_t MarkedSize(const DisplayMarks &m, const Scrollback &ring) {
    if (!m.shown)
        return 0;
    size_t size = 2;
    ForEachMarkedLine(m, ring, [&](const char *line) {
        size += std::strlen(line) + 2;
        return true;
    });
    return size;
}

size_t GetMarked(const DisplayMarks &m, const Scrollback &ring, std::span<char> buf) {
    if (!m.shown)
        return 0;
    if (!buf.empty())
        std::memset(buf.data(), 0, buf.size());
    size_t used = 0;
    ForEachMarkedLine(m, ring, [&](const char *line) {
        size_t len = std::strlen(line);
        // The second 1 reserves the closing zero; the first line that does not fit ends the copy.
        if (used + len + 1 + 1 > buf.size())
            return false;
        std::memcpy(buf.data() + used, line, len + 1);
        used += len + 1;
        return true;
    });
    return used + 1;
}
