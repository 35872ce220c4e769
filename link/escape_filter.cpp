// FilterEscapes: a small state machine over the bytes of each read, its state kept between
// reads because a sequence may arrive cut in two.
#include "link/escape_filter.h"

#include "core/sgr.h"

#include <cstring>
#include <string_view>

namespace {

using State = EscapeFilter::State;

constexpr unsigned char kEsc = 0x1b, kBel = 0x07, kCan = 0x18, kSub = 0x1a;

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

// What a byte inside a sequence was.
enum class Taken { No, Yes, Sgr };

// Takes one byte inside a sequence; No when the byte is no part of it and is text again, Sgr
// when it ended an SGR sequence.
Taken in_sequence(EscapeFilter &f, unsigned char c) {
    if (c == kCan || c == kSub) {
        start(f, State::Text);
        return Taken::Yes;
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
            return Taken::No;
        return Taken::Yes;
    case State::Intermediate:
        if (c == kEsc)
            start(f, State::Escape);
        else if (final_byte(c, 0x30))
            start(f, State::Text);
        else if (!intermediate(c))
            return Taken::No;
        return Taken::Yes;
    case State::Csi:
        if (c == kEsc) {
            start(f, State::Escape);
        } else if (final_byte(c, 0x40)) {
            f.state = State::Text;
            return c == 'm' ? Taken::Sgr : Taken::Yes;
        } else if (!(parameter(c) || intermediate(c)) || f.length >= kEscapeCsiMax) {
            return Taken::No;
        } else {
            f.csi[f.length++] = char(c);
        }
        return Taken::Yes;
    case State::String:
        // A string that never ends is dropped to the end of its line, however long; shown in
        // part it would be a line of noise.
        if (c == kBel)
            start(f, State::Text);
        else if (c == kEsc)
            f.state = State::StringEscape;
        else if (c == '\n')
            return Taken::No;
        return Taken::Yes;
    case State::StringEscape:
        if (c == '\\') {
            start(f, State::Text);
            return Taken::Yes;
        }
        // An ESC that is not ST ends the string and begins a sequence of its own.
        start(f, State::Escape);
        return in_sequence(f, c);
    case State::Text: break;
    }
    return Taken::No;
}

void report(EscapeFilter &f, size_t at, std::vector<AttrChange> *changes, size_t firstOfCall) {
    const TextAttr before = f.attr;
    ApplySgr(f.attr, std::string_view(f.csi, f.length));
    f.length = 0;
    if (f.attr == before)
        return;
    if (changes->size() > firstOfCall && changes->back().offset == at)
        changes->back().attr = f.attr;
    else
        changes->push_back({uint32_t(at), f.attr});
}

} // namespace

size_t FilterEscapes(EscapeFilter &f, const char *in, size_t n, char *out,
                     std::vector<AttrChange> *changes) {
    const size_t firstOfCall = changes ? changes->size() : 0;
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
        const Taken taken = in_sequence(f, c);
        if (taken == Taken::Sgr && changes)
            report(f, kept, changes, firstOfCall);
        if (taken != Taken::No)
            continue;
        start(f, State::Text);
        if (c == kEsc)
            start(f, State::Escape);
        else
            out[kept++] = char(c);
    }
    return kept;
}
