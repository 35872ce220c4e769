// DecodeUtf8 and the rest: the well-formed sequences of the Unicode standard (table 3-7), each
// broken one reported at its first byte so that the display can show that byte on its own.
#include "core/utf8.h"

#include "core/byte_view.h"

namespace {

// Decodes received bytes by classifying the front of a text, and builds the tail search and the
// conversions on that one step. DecodeUtf8 takes a sequence's length and second-byte range from
// `lead`, then checks the later bytes with `continuation`. It reads the first byte
// unconditionally, so its callers here pass at least one. The loops advance by `length` for a
// whole character and by one byte otherwise.
bool continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// The sequence length a lead byte announces, and the range its second byte must lie in (which
// rules out overlong forms, surrogates and values beyond U+10FFFF); 0 for a byte that leads none.
struct Lead {
    uint8_t length;
    unsigned char low, high;
};

Lead lead(unsigned char c) {
    // Bytes 0x80 to 0xBF only continue a sequence, and 0xC0 and 0xC1 could lead nothing but
    // overlong forms of ASCII.
    if (c < 0xC2)
        return {0, 0, 0};
    if (c < 0xE0)
        return {2, 0x80, 0xBF};
    if (c == 0xE0)
        return {3, 0xA0, 0xBF};
    // ED A0 would begin U+D800, the first surrogate, so the second byte stops at 0x9F.
    if (c == 0xED)
        return {3, 0x80, 0x9F};
    if (c < 0xF0)
        return {3, 0x80, 0xBF};
    if (c == 0xF0)
        return {4, 0x90, 0xBF};
    if (c < 0xF4)
        return {4, 0x80, 0xBF};
    // F4 90 would begin U+110000, just past the last code point.
    if (c == 0xF4)
        return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

} // namespace

Utf8Step DecodeUtf8(std::string_view s) {
    const unsigned char *p = AsBytes(s.data());
    if (p[0] < 0x80)
        return {p[0], 1, Utf8Kind::Char};
    const Lead l = lead(p[0]);
    const Utf8Step invalid{p[0], 1, Utf8Kind::Invalid};
    if (l.length == 0)
        return invalid;
    if (s.size() < 2)
        return {p[0], uint8_t(s.size()), Utf8Kind::Incomplete};
    // Tested before the rest is looked for, so E0 80 at the end of a text is Invalid at once and
    // not held back as Incomplete.
    if (p[1] < l.low || p[1] > l.high)
        return invalid;
    // The shift leaves the lead's payload bits: 0x1F, 0x0F or 0x07 for length 2, 3 or 4. E2 82 AC
    // gives 2, then 0x82, then 0x20AC.
    char32_t cp = p[0] & (0x7F >> l.length);
    cp = cp << 6 | (p[1] & 0x3F);
    for (size_t i = 2; i < l.length; ++i) {
        if (i >= s.size())
            return {p[0], uint8_t(s.size()), Utf8Kind::Incomplete};
        if (!continuation(p[i]))
            return invalid;
        cp = cp << 6 | (p[i] & 0x3F);
    }
    return {cp, l.length, Utf8Kind::Char};
}

size_t IncompleteUtf8Tail(std::string_view s) {
    // Three bytes suffice, as an unfinished sequence lacks at least one of four. For 61 E2 82, k =
    // 1 skips 82 and k = 2 finds E2 incomplete, so the result is 2.
    for (size_t k = 1; k <= 3 && k <= s.size(); ++k) {
        const auto c = static_cast<unsigned char>(s[s.size() - k]);
        if (continuation(c))
            continue;
        // A lead byte always begins a sequence, whatever stands before it.
        const Utf8Step step = DecodeUtf8(s.substr(s.size() - k));
        return step.kind == Utf8Kind::Incomplete ? k : 0;
    }
    return 0;
}

size_t EncodeUtf8(char32_t cp, char out[4]) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = 0xFFFD;
    if (cp < 0x80) {
        out[0] = char(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = char(0xC0 | cp >> 6);
        out[1] = char(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = char(0xE0 | cp >> 12);
        out[1] = char(0x80 | (cp >> 6 & 0x3F));
        out[2] = char(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | cp >> 18);
    out[1] = char(0x80 | (cp >> 12 & 0x3F));
    out[2] = char(0x80 | (cp >> 6 & 0x3F));
    out[3] = char(0x80 | (cp & 0x3F));
    return 4;
}

void AppendUtf8(std::string &out, char32_t cp) {
    char buf[4];
    // Both arguments are evaluated before append runs, so `buf` is filled by the time it is read.
    out.append(buf, EncodeUtf8(cp, buf));
}

std::string Latin1ToUtf8(std::string_view latin1) {
    std::string out;
    out.reserve(latin1.size());
    for (char c : latin1)
        AppendUtf8(out, static_cast<unsigned char>(c));
    return out;
}

bool Utf8ToLatin1(std::string_view s, std::string *out) {
    out->clear();
    out->reserve(s.size());
    bool whole = true;
    for (size_t i = 0; i < s.size();) {
        const Utf8Step step = DecodeUtf8(s.substr(i));
        const bool fits = step.kind == Utf8Kind::Char && step.cp <= 0xFF;
        out->push_back(fits ? char(step.cp) : '?');
        whole = whole && fits;
        // An Incomplete step's `length` spans the rest of the text; stepping one byte instead
        // gives E2 82 at the end two '?', one for each byte.
        i += step.kind == Utf8Kind::Char ? step.length : 1;
    }
    return whole;
}

std::string ShownUtf8(std::string_view line, TextEncoding encoding) {
    if (encoding == TextEncoding::Latin1)
        return Latin1ToUtf8(line);
    std::string out;
    out.reserve(line.size());
    for (size_t i = 0; i < line.size();) {
        const Utf8Step step = DecodeUtf8(line.substr(i));
        if (step.kind == Utf8Kind::Char) {
            out.append(line.substr(i, step.length));
            i += step.length;
        } else {
            AppendUtf8(out, static_cast<unsigned char>(line[i]));
            ++i;
        }
    }
    return out;
}
