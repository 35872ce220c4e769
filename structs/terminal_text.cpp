// RenderTerminalLine: a one-line terminal, enough for the redraws and styles debuggers print.
#include "structs/terminal_text.h"

#include <algorithm>
#include <cstddef>

namespace {

// Cursor moves and counts beyond this are taken as this: a line is never made longer than
// what arrived plus this much.
constexpr size_t kMoveMax = 4096;

struct Line {
    std::string *text;
    size_t cursor = 0;

    void put(char c) {
        if (cursor > text->size())
            text->resize(cursor, ' ');
        if (cursor == text->size())
            text->push_back(c);
        else
            (*text)[cursor] = c;
        ++cursor;
    }
    void csi(char final, size_t n, bool given) {
        const size_t count = given ? std::max<size_t>(n, 1) : 1;
        switch (final) {
        case 'D': cursor -= std::min(cursor, count); return;
        case 'C': cursor = std::min(cursor + count, text->size() + kMoveMax); return;
        case 'G': cursor = std::min(count - 1, text->size() + kMoveMax); return;
        case 'K':
            if (n == 0 && cursor < text->size())
                text->resize(cursor);
            else if (n == 1)
                std::fill(text->begin(), text->begin() + std::min(cursor + 1, text->size()), ' ');
            else if (n == 2)
                text->assign(text->size(), ' ');
            return;
        case 'P':
            if (cursor < text->size())
                text->erase(cursor, std::min(count, text->size() - cursor));
            return;
        case '@':
            if (cursor < text->size())
                text->insert(cursor, std::min(count, kMoveMax), ' ');
            return;
        default: return; // colours, modes, screen clears: nothing a line keeps
        }
    }
};

// The end of the escape sequence that starts at raw[i] (an ESC), and what it does to `line`.
size_t escape(std::string_view raw, size_t i, Line *line) {
    ++i;
    if (i >= raw.size())
        return i;
    const char kind = raw[i++];
    if (kind == '[') {
        size_t n = 0;
        bool given = false, plain = true;
        while (i < raw.size() && raw[i] >= 0x30 && raw[i] <= 0x3F) {
            const char c = raw[i++];
            if (c >= '0' && c <= '9') {
                n = std::min(n * 10 + size_t(c - '0'), kMoveMax);
                given = true;
            } else {
                plain = false; // several parameters or a private mode: not a cursor move
            }
        }
        while (i < raw.size() && raw[i] >= 0x20 && raw[i] <= 0x2F) {
            plain = false;
            ++i;
        }
        if (i < raw.size()) {
            const char final = raw[i++];
            if (plain)
                line->csi(final, n, given);
        }
        return i;
    }
    if (kind == ']') { // a title or a link: up to BEL or ESC backslash
        while (i < raw.size() && raw[i] != '\a' &&
               !(raw[i] == 0x1b && i + 1 < raw.size() && raw[i + 1] == '\\'))
            ++i;
        return std::min(raw.size(), i + (i < raw.size() && raw[i] == 0x1b ? 2 : 1));
    }
    if (kind == '(' || kind == ')' || kind == '*' || kind == '+')
        return std::min(raw.size(), i + 1); // a character set: one more byte
    return i;
}

} // namespace

void RenderTerminalLine(std::string_view raw, std::string *out) {
    out->clear();
    Line line{out};
    for (size_t i = 0; i < raw.size();) {
        const unsigned char c = static_cast<unsigned char>(raw[i]);
        if (c == 0x1b) {
            i = escape(raw, i, &line);
            continue;
        }
        ++i;
        if (c == '\b')
            line.cursor -= line.cursor > 0 ? 1 : 0;
        else if (c == '\r')
            line.cursor = 0;
        else if (c >= 0x20 && c != 0x7f)
            line.put(char(c));
        else if (c == '\t')
            line.put('\t');
    }
    while (!out->empty() && (out->back() == ' '))
        out->pop_back();
}
