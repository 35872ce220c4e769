// CharWidth: a binary search of the generated range table, with no search below the first mark
// nor in the largest blocks of wide characters.
#include "core/char_width.h"

#include <iterator>

namespace {
#include "core/char_width_table.inc"
} // namespace

int CharWidth(char32_t cp) {
    // Latin, Greek letters and everything else below the combining diacritics are narrow.
    if (cp < kCharWidthRanges[0].first)
        return 1;
    // The largest blocks of wide characters go without the search (a test holds them to the
    // table): CJK ideographs and Hangul syllables.
    if ((cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7A3))
        return 2;
    size_t lo = 0, hi = std::size(kCharWidthRanges);
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (cp < kCharWidthRanges[mid].first)
            hi = mid;
        else if (cp > kCharWidthRanges[mid].last)
            lo = mid + 1;
        else
            return int(kCharWidthRanges[mid].width);
    }
    return 1;
}

std::span<const CharWidthRange> CharWidthRanges() {
    return kCharWidthRanges;
}

const char *CharWidthUnicodeVersion() {
    return kCharWidthUnicode;
}
