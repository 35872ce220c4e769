// StampLines: the stamp goes in where a line begins, wherever the reads cut the stream.
#include "link/line_stamper.h"

#include <atomic>
#include <cstdio>

// Received bytes are copied in runs, each cut where a line begins so a stamp can go in; the
// caller's LineStamper carries the line state between reads.
static std::atomic<LineClock> g_clock{nullptr};

void FormatLineStamp(const TimeOfDay &t, char out[LINE_STAMP_LENGTH + 1]) {
    // The remainders hold each field to its digits, so every stamp has the one length StampLines
    // appends.
    std::snprintf(out, LINE_STAMP_LENGTH + 1, "[%02u:%02u:%02u.%03u] ", unsigned(t.hour % 100),
                  unsigned(t.minute % 100), unsigned(t.second % 100),
                  unsigned(t.millisecond % 1000));
}

void StampLines(LineStamper &s, const char *in, size_t n, const TimeOfDay &now, std::string *out,
                std::vector<uint32_t> *stampsAt) {
    char stamp[LINE_STAMP_LENGTH + 1];
    bool formatted = false;
    size_t start = 0;
    for (size_t i = 0; i < n; ++i) {
        if (s.atLineStart) {
            // For "a\nb" at a line start, this flushes nothing at i = 0 and "a\n" at i = 2.
            out->append(in + start, i - start);
            start = i;
            if (!formatted) {
                FormatLineStamp(now, stamp);
                formatted = true;
            }
            if (stampsAt)
                stampsAt->push_back(uint32_t(out->size()));
            out->append(stamp, LINE_STAMP_LENGTH);
        }
        // After a final line feed the stamp waits for the next read's first byte.
        s.atLineStart = in[i] == '\n';
    }
    out->append(in + start, n - start);
}

void SetLineClock(LineClock clock) {
    g_clock = clock;
}

TimeOfDay LineClockNow() {
    // Loaded once, so the pointer tested is the one called.
    LineClock clock = g_clock;
    return clock ? clock() : LocalTimeNow();
}
