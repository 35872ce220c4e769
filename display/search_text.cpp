// Keeping the search text and scanning the ring backwards for it.
#include "display/search_text.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

char upper(char c) {
    return char(std::toupper(static_cast<unsigned char>(c)));
}

// Only the ASCII letters: a byte of a UTF-8 sequence must stay as it is whatever the C
// library's locale says of it.
char ascii_upper(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

// Whether the upper-cased pattern occurs in the text as upper-cased byte by byte; the same
// as searching an upper-cased copy, without making one per line.
template <char (*Upper)(char)>
bool contains_upper(std::string_view text, std::string_view pattern) {
    if (pattern.size() > text.size())
        return false;
    for (size_t at = 0; at + pattern.size() <= text.size(); ++at) {
        size_t i = 0;
        while (i < pattern.size() && Upper(text[at + i]) == pattern[i])
            ++i;
        if (i == pattern.size())
            return true;
    }
    return false;
}

bool has_high_byte(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    return false;
}

// Both texts are well-formed UTF-8 as compared, so a match of their bytes is a match of
// whole characters. A line of ASCII is its own shown text; others are shown first.
bool line_matches(const char *line, std::string_view pattern, TextEncoding encoding) {
    const std::string_view text(line);
    if (encoding == TextEncoding::Latin1)
        return contains_upper<upper>(text, pattern);
    if (!has_high_byte(text))
        return contains_upper<ascii_upper>(text, pattern);
    return contains_upper<ascii_upper>(ShownUtf8(text, TextEncoding::Utf8), pattern);
}

} // namespace

bool SetSearchText(DisplaySearch *search, char *text, TextEncoding encoding) {
    for (char *p = text; *p; ++p)
        *p = encoding == TextEncoding::Latin1 ? upper(*p) : ascii_upper(*p);
    const std::string kept =
        encoding == TextEncoding::Latin1 ? std::string(text) : ShownUtf8(text, encoding);
    search->text.reset(static_cast<char *>(std::malloc(kept.size() + 1)));
    if (!search->text)
        return false;
    std::memcpy(search->text.get(), kept.c_str(), kept.size() + 1);
    search->encoding = encoding;
    return true;
}

// The lines older than `from` are counted from its place in the ring, not from how far the
// user moved the view (which leaves out lines that arrived in review mode): counted that way,
// a full ring would lead the search on into its newest lines.
bool SearchBack(const DisplaySearch &search, const Scrollback &ring, uint32_t from,
                SearchHit *hit) {
    if (!search.text)
        return false;
    const std::string_view pattern(search.text.get());
    int64_t n = int64_t(ring.linesFrom(from)) - 1;
    uint32_t s = from, steps = 0;
    while (n > 0) {
        s = SlotBefore(s);
        ++steps;
        --n;
        const char *line = ring.line(s);
        if (!line)
            return false; // lines arrived in review mode: nothing lies above here
        if (line_matches(line, pattern, search.encoding)) {
            *hit = SearchHit{s, steps};
            return true;
        }
    }
    return false;
}
