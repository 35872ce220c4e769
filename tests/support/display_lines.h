// The lines a real display window's ring holds, read as the tests compare them with what they
// expect to be shown.
#pragma once

#include "display/display_data.h"
#include "display/scrollback.h"
#include "platform/ui/window.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

// Every line of the ring, oldest first, an empty slot as ""; none when `display` is no display.
inline std::vector<std::string> DisplayLines(Window display) {
    const DisplayData *d = DisplayDataOf(display);
    std::vector<std::string> out;
    if (!d)
        return out;
    const Scrollback &ring = d->ring;
    uint32_t s = SlotMinus(ring.newest, ring.lineCount - 1);
    for (uint32_t i = 0; i < ring.lineCount; ++i, s = SlotAfter(s))
        out.push_back(ring.line(s) ? ring.line(s) : "");
    return out;
}

// The lines shown since the display was erased, without the empty line it then starts with.
inline std::vector<std::string> ShownLines(Window display) {
    std::vector<std::string> lines = DisplayLines(display);
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

} // namespace testkit
