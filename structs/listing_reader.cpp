// ReadListing: structure header lines ("Aggregate ... structure TAG x y SIZE") open a
// structure, member lines ("| OFFSET | LENGTH ..." with the name from column 44) fill it.
#include "structs/listing_reader.h"

#include "core/text_trim.h"
#include "platform/fault_guard.h"
#include "structs/layout_model.h"
#include "structs/text_reader.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>

static void skip_blanks(const char *&p) {
    while (*p && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
}

// A %s item, cut to `max` characters (the rest of the word is passed over).
static bool read_word(const char *&p, char *out, size_t max) {
    skip_blanks(p);
    if (!*p)
        return false;
    size_t n = 0;
    while (*p && !std::isspace(static_cast<unsigned char>(*p))) {
        if (n < max)
            out[n++] = *p;
        ++p;
    }
    out[n] = '\0';
    return true;
}

// A %d item; numbers beyond 32 bits are held at the nearest limit.
static bool read_number(const char *&p, int32_t *value) {
    skip_blanks(p);
    const char *q = p;
    bool negative = false;
    if (*q == '+' || *q == '-')
        negative = *q++ == '-';
    if (!std::isdigit(static_cast<unsigned char>(*q)))
        return false;
    int64_t v = 0;
    while (std::isdigit(static_cast<unsigned char>(*q))) {
        if (v <= INT32_MAX)
            v = v * 10 + (*q - '0');
        ++q;
    }
    if (negative)
        v = -v;
    *value = v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
    p = q;
    return true;
}

// A header line. A line that names another aggregate, or from which the five items cannot be
// read, opens nothing: the member lines after it then belong to no structure.
static StructEntry *read_header(const char *aggregate) {
    const char *p = std::strstr(aggregate + std::strlen("Aggregate"), "structure");
    if (!p)
        return nullptr;
    char word[LAYOUT_NAME_MAX + 1], tag[LAYOUT_NAME_MAX + 1];
    int32_t size = 0;
    if (!read_word(p, word, LAYOUT_NAME_MAX) || !read_word(p, tag, LAYOUT_NAME_MAX) ||
        !read_word(p, word, LAYOUT_NAME_MAX) || !read_word(p, word, LAYOUT_NAME_MAX) ||
        !read_number(p, &size))
        return nullptr;
    if (hFindStruct(tag))
        return nullptr; // a second layout of a tag is ignored, members and all
    return static_cast<StructEntry *>(hinsert(NewStructEntry(tag, size)));
}

static void read_member(StructEntry *open, char *line) {
    const char *p = line;
    char word[LISTING_LINE_MAX + 1];
    int32_t offset = 0, length = 0;
    if (!read_word(p, word, LISTING_LINE_MAX) || !read_number(p, &offset) ||
        !read_word(p, word, LISTING_LINE_MAX) || !read_number(p, &length) || length <= 0)
        return; // a table's header row, a rule, a bit field of length 0
    // The name stands from column 44 to the next bar; a shorter line has an empty name.
    char name[LISTING_LINE_MAX + 1] = {};
    if (std::strlen(line) >= LISTING_NAME_COLUMN) {
        const char *from = line + LISTING_NAME_COLUMN - 1;
        const char *bar = std::strchr(from, '|');
        const size_t n = bar ? size_t(bar - from) : std::strlen(from);
        std::memcpy(name, from, n);
        name[n] = '\0';
        TrimRight(name);
        name[std::min(std::strlen(name), LAYOUT_NAME_MAX)] = '\0';
        TrimRight(name);
    }
    MemberEntry *m = NewMemberEntry();
    m->nameText = LayoutText(name);
    m->elementSize = length;
    m->offset = offset;
    AppendMember(open, m);
}

static int read_all(TextReader *in) {
    const bool completed = RunGuarded([in] {
        StructEntry *open = nullptr;
        char line[LISTING_LINE_MAX + 1];
        while (ReaderLine(in, line, sizeof line) > 0) {
            if (const char *aggregate = std::strstr(line, "Aggregate"))
                open = read_header(aggregate);
            else if (open && line[0] == '|' && line[1] == ' ')
                read_member(open, line);
        }
    });
    return completed ? 1 : 0;
}

int ReadListing(std::FILE *file) {
    TextReader in;
    ReaderOpenFile(&in, file);
    return read_all(&in);
}

int ReadListingText(std::string_view text) {
    TextReader in;
    ReaderOpenText(&in, text);
    return read_all(&in);
}
