// Point-and-click typing on the word under the pointer.
#include "display/point_click.h"

#include "core/display_messages.h"
#include "core/pointer_words.h"
#include "core/text_trim.h"
#include "display/display_data.h"
#include "display/notify.h"
#include "display/view_rows.h"
#include "display/view_update.h"
#include "settings/user_profile.h"

#include <cstdio>
#include <cstring>
#include <string>

// Turns a click into a word and sends it to the owner one character at a time. PointClick finds
// the line and column, WordAt cuts the word out of a private copy of the line, and the
// notifications then read the extracted word, not the ring.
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
    // Starting one past the column makes a click on a delimiter select what follows it: with a
    // blank as delimiter, column 2 of "ab cd" leaves start at 3 and yields "cd", as column 4 does.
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

// The line is looked at in the 400-byte working buffer: a click beyond its first 399
// characters finds nothing, and a word there is cut at that length.
void PointClick(DisplayData *d, int32_t x, int32_t y) {
    int32_t width = CharWidth(d->fonts);
    if (width <= 0 || x < 0)
        return;
    ShowViewNow(&d->view);
    const char *line = d->ring.line(SlotAtY(d->view, y));
    if (!line)
        return;
    char word[kWorkBufferSize];
    // The value of a structure pointer that fm or fl printed types the fm that follows it.
    std::string follow;
    if (PointerWordCommand(line, size_t(x / width), &follow))
        std::snprintf(word, sizeof word, "%s", follow.c_str());
    else if (!WordAt(line, size_t(x / width), g_profile.delimiters, sizeof g_profile.delimiters,
                     word, sizeof word))
        return;
    NotifyOwner(d->owner, DN_WORDSTART, 0);
    for (const char *p = word; *p; ++p)
        NotifyOwner(d->owner, DN_WORDCHAR, uint8_t(*p));
    NotifyOwner(d->owner, DN_WORDEND, 0);
}
