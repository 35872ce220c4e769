// Point-and-click typing on the word under the pointer.
#include "display/point_click.h"

#include "core/display_messages.h"
#include "core/pointer_words.h"
#include "core/text_trim.h"
#include "core/utf8.h"
#include "display/display_data.h"
#include "display/notify.h"
#include "display/view_rows.h"
#include "display/view_update.h"
#include "settings/user_profile.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

static bool is_delimiter(char c, const char *delimiters, size_t size) {
    const char *end = static_cast<const char *>(std::memchr(delimiters, '\0', size));
    size_t n = end ? size_t(end - delimiters) : size;
    return c != '\0' && std::memchr(delimiters, c, n) != nullptr;
}

bool WordAt(const char *text, size_t column, const char *delimiters, size_t delimitersSize,
            char *word, size_t size) {
    if (size == 0)
        return false;
    char work[kWorkBufferSize];
    std::strncpy(work, text, sizeof work - 1);
    work[sizeof work - 1] = '\0';
    size_t len = std::strlen(work);
    if (column >= len)
        return false;
    size_t start = column + 1;
    while (start > 0 && !is_delimiter(work[start - 1], delimiters, delimitersSize))
        --start;
    char *w = TrimLeft(work + start);
    char *end = w;
    while (*end && !is_delimiter(*end, delimiters, delimitersSize))
        ++end;
    *end = '\0';
    TrimRight(w);
    std::strncpy(word, w, size - 1);
    word[size - 1] = '\0';
    return true;
}

namespace {

// The delimiters as characters, read as the line is.
std::u32string delimiter_chars(std::string_view delimiters, TextEncoding encoding) {
    std::u32string out;
    for (size_t i = 0; i < delimiters.size();) {
        if (encoding == TextEncoding::Latin1) {
            out.push_back(static_cast<unsigned char>(delimiters[i++]));
            continue;
        }
        const Utf8Step step = DecodeUtf8(delimiters.substr(i));
        out.push_back(step.cp); // a broken byte: its Latin-1 character
        i += step.kind == Utf8Kind::Char ? step.length : 1;
    }
    return out;
}

// The blanks TrimLeft and TrimRight take off a word's ends.
bool trimmed_left(char32_t cp) {
    return cp == ' ' || cp == '\n' || cp == '\b';
}
bool trimmed_right(char32_t cp) {
    return cp == '\r' || cp == ' ' || cp == '\n' || cp == '\t';
}

// The cell's character and the marks on it.
void append_cell(std::string_view line, const Cell &cell, std::u32string *word) {
    word->push_back(cell.cp);
    for (size_t i = cell.marks; i < cell.end;) {
        const Utf8Step step = DecodeUtf8(line.substr(i, cell.end - i));
        word->push_back(step.cp);
        i += step.kind == Utf8Kind::Char ? step.length : 1;
    }
}

} // namespace

bool WordCharsAt(std::string_view line, size_t at, CellOptions options, std::string_view delimiters,
                 std::u32string *word) {
    word->clear();
    if (at >= line.size())
        return false;
    options.finished = true;
    const std::vector<Cell> cells = LineCells(line, options);
    const std::u32string delims = delimiter_chars(delimiters, options.encoding);
    auto delimiter = [&](size_t k) {
        return cells[k].cp != 0 && delims.find(cells[k].cp) != std::u32string::npos;
    };
    size_t clicked = 0;
    while (clicked + 1 < cells.size() && cells[clicked].end <= at)
        ++clicked;
    // A click on a delimiter picks the word after it.
    size_t start = clicked + 1;
    while (start > 0 && !delimiter(start - 1))
        --start;
    while (start < cells.size() && trimmed_left(cells[start].cp))
        ++start;
    size_t end = start;
    while (end < cells.size() && !delimiter(end))
        ++end;
    while (end > start && trimmed_right(cells[end - 1].cp))
        --end;
    for (size_t k = start; k < end && word->size() < kWorkBufferSize - 1; ++k)
        append_cell(line, cells[k], word);
    if (word->size() > kWorkBufferSize - 1)
        word->resize(kWorkBufferSize - 1);
    return true;
}

static void notify_word(const DisplayOwner &owner, const std::u32string &word) {
    NotifyOwner(owner, DN_WORDSTART, 0);
    for (char32_t cp : word)
        NotifyOwner(owner, DN_WORDCHAR, MsgParam(cp));
    NotifyOwner(owner, DN_WORDEND, 0);
}

// The view maps the point to the line and its byte as the screen shows them (wrapped, or moved
// sideways; a wide character takes two columns, a control in raw mode its caret form's two).
// In Latin-1 the line is looked at in the 400-byte working buffer: a click beyond its first 399
// bytes finds nothing, and a word there is cut at that length.
void PointClick(DisplayData *d, int32_t x, int32_t y) {
    ShowViewNow(&d->view);
    uint32_t slot = 0;
    size_t byte = 0;
    if (!PointToLineByte(d->view, x, y, &slot, &byte))
        return;
    const char *line = d->ring.line(slot);
    const CellOptions options = CellsOfSlot(d->view, slot);
    const size_t at = byte;
    const char *delimiters = g_profile.delimiters;
    std::u32string word;
    // The value of a structure pointer that fm or fl printed types the fm that follows it.
    std::string follow;
    if (PointerWordCommand(line, at, &follow)) {
        for (const char c : follow)
            word.push_back(static_cast<unsigned char>(c));
    } else if (options.encoding == TextEncoding::Latin1) {
        char bytes[kWorkBufferSize];
        if (!WordAt(line, at, delimiters, sizeof g_profile.delimiters, bytes, sizeof bytes))
            return;
        for (const char *p = bytes; *p; ++p)
            word.push_back(static_cast<unsigned char>(*p));
    } else if (!WordCharsAt(
                   line, at, options,
                   std::string_view(delimiters, strnlen(delimiters, sizeof g_profile.delimiters)),
                   &word)) {
        return;
    }
    notify_word(d->owner, word);
}
