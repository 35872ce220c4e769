// FilterEscapes: a small state machine over the bytes of each read, its state kept between
// reads because a sequence may arrive cut in two.
#include "link/escape_filter.h"

#include <cstring>

namespace {

using State = EscapeFilter::State;

constexpr unsigned char kEsc = 0x1b, kBel = 0x07, kCan = 0x18, kSub = 0x1a;
constexpr uint16_t kCsiMax = 256;
constexpr uint16_t kStringMax = 4096;

bool intermediate(unsigned char c) {
    return c >= 0x20 && c <= 0x2f;
}
bool parameter(unsigned char c) {
    return c >= 0x30 && c <= 0x3f;
}
bool final_byte(unsigned char c, unsigned char lowest) {
    return c >= lowest && c <= 0x7e;
}

void start(EscapeFilter &f, State s) {
    f.state = s;
    f.length = 0;
}

// Takes one byte inside a sequence; false when the byte is no part of it and is text again.
bool in_sequence(EscapeFilter &f, unsigned char c) {
    if (c == kCan || c == kSub) {
        start(f, State::Text);
        return true;
    }
    switch (f.state) {
    case State::Escape:
        if (c == '[')
            start(f, State::Csi);
        else if (c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_')
            start(f, State::String);
        else if (intermediate(c))
            start(f, State::Intermediate);
        else if (c == kEsc)
            start(f, State::Escape);
        else if (final_byte(c, 0x30))
            start(f, State::Text);
        else
            return false;
        return true;
    case State::Intermediate:
        if (c == kEsc)
            start(f, State::Escape);
        else if (final_byte(c, 0x30))
            start(f, State::Text);
        else if (!intermediate(c))
            return false;
        return true;
    case State::Csi:
        if (c == kEsc)
            start(f, State::Escape);
        else if (final_byte(c, 0x40))
            start(f, State::Text);
        else if (!(parameter(c) || intermediate(c)) || ++f.length > kCsiMax)
            return false;
        return true;
    case State::String:
        if (c == kBel)
            start(f, State::Text);
        else if (c == kEsc)
            f.state = State::StringEscape;
        else if (c == '\n' || ++f.length > kStringMax)
            return false;
        return true;
    case State::StringEscape:
        if (c == '\\') {
            start(f, State::Text);
            return true;
        }
        // An ESC that is not ST ends the string and begins a sequence of its own.
        start(f, State::Escape);
        return in_sequence(f, c);
    case State::Text: break;
    }
    return false;
}

} // namespace

size_t FilterEscapes(EscapeFilter &f, const char *in, size_t n, char *out) {
    size_t kept = 0, i = 0;
    while (i < n) {
        if (f.state == State::Text) {
            // Plain text goes over in blocks up to the next ESC: most chunks have none.
            const void *esc = std::memchr(in + i, kEsc, n - i);
            const size_t end = esc ? size_t(static_cast<const char *>(esc) - in) : n;
            if (out + kept != in + i)
                std::memmove(out + kept, in + i, end - i);
            kept += end - i;
            i = end;
            if (i < n) {
                start(f, State::Escape);
                ++i;
            }
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(in[i++]);
        if (in_sequence(f, c))
            continue;
        start(f, State::Text);
        if (c == kEsc)
            start(f, State::Escape);
        else
            out[kept++] = char(c);
    }
    return kept;
}
