// FormatLayoutView: the numbers are hexadecimal, upper case, four digits at least.
#include "structs/layout_view.h"

#include <cstdio>

// A longer line is cut to 299 characters and its zero. The line feed is the last character of the
// text, so a cut line loses it.
static constexpr size_t kLineSize = 300;

void FormatLayoutView(const StructEntry *s, bool listing, const LineSink &sink) {
    char line[kLineSize];
    std::snprintf(line, sizeof line, "Structure tag:%s\n", s->name);
    sink.show(sink.ctx, line, LogFormat::AsIs);
    if (listing) {
        sink.show(sink.ctx, " Field name           +off   len\n", LogFormat::AsIs);
        for (const LayoutNode *n = s->members.head; n; n = n->next) {
            const auto *m = static_cast<const MemberEntry *>(n);
            // The offset comes from the member itself, so gaps between members show. No total is
            // printed in this form.
            std::snprintf(line, sizeof line, " %-20s +%04X %04X\n", MemberName(m),
                          unsigned(m->offset), unsigned(m->elementSize));
            sink.show(sink.ctx, line, LogFormat::AsIs);
        }
        return;
    }
    sink.show(sink.ctx, " Field name            len size +off\n", LogFormat::AsIs);
    // Here offsets are summed from the sizes and m->offset is not read. Two members with length 4
    // and count 1, then length 2 and count 3, print at +0000 and +0004, and the length is 000A.
    uint32_t running = 0;
    for (const LayoutNode *n = s->members.head; n; n = n->next) {
        const auto *m = static_cast<const MemberEntry *>(n);
        std::snprintf(line, sizeof line, " %-20s %04X %04X +%04X\n", MemberName(m),
                      unsigned(m->elementSize), unsigned(m->count), unsigned(running));
        sink.show(sink.ctx, line, LogFormat::AsIs);
        // As the table's 32-bit numbers wrap.
        running += uint32_t(m->count) * uint32_t(m->elementSize);
    }
    std::snprintf(line, sizeof line, " Length = %04X\n", unsigned(running));
    sink.show(sink.ctx, line, LogFormat::AsIs);
}
