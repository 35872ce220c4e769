// ReadListing: structure header lines ("Aggregate ... structure TAG x y SIZE") open a
// structure, member lines ("| OFFSET | LENGTH ..." with the name from column 44) fill it.
#include "structs/listing_reader.h"

#include "core/dialog_text.h"
#include "core/text_trim.h"
#include "platform/os/fault_guard.h"
#include "structs/layout_model.h"
#include "structs/text_reader.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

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

// A decimal number without sign that fits 31 bits, as the extra fields write them.
static bool extra_number(std::string_view text, int64_t *value) {
    if (text.empty() || text.size() > 10)
        return false;
    int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    *value = v;
    return v <= INT32_MAX;
}

static constexpr struct {
    const char *name;
    uint8_t kind;
} kValueKinds[] = {
    {"int", VALUE_INT},       {"bool", VALUE_BOOL},   {"char", VALUE_CHAR},
    {"enum", VALUE_ENUM},     {"float", VALUE_FLOAT}, {"ptr", VALUE_PTR},
    {"struct", VALUE_STRUCT}, {"union", VALUE_UNION}, {"other", VALUE_OTHER},
};

// The extra fields after the bar that closes the name: "kind=KIND" first, then "signed",
// "tag=TAG", "elem=N", "count=N", "bits=SHIFT:WIDTH" and fields this reader does not know
// (ignored).
// Without a known kind first the member has no extra fields. A field that cannot hold for
// the member's length (an array whose elements do not fill it, bits outside it) leaves the
// member to be shown by name only.
static void read_extras(std::string_view text, MemberEntry *m) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1); // the line's end
    std::vector<std::string_view> fields;
    ForEachWord(text, [&](std::string_view w) { fields.push_back(w); });
    if (fields.empty() || fields[0].substr(0, 5) != "kind=")
        return;
    for (const auto &k : kValueKinds)
        if (fields[0].substr(5) == k.name)
            m->valueKind = k.kind;
    if (m->valueKind == VALUE_NONE)
        return;
    int64_t elem = -1, count = -1;
    bool bits = false, bad = false;
    int64_t shift = 0, width = 0;
    for (size_t i = 1; i < fields.size(); ++i) {
        const std::string_view f = fields[i];
        if (f == "signed") {
            m->valueFlags |= VALUE_SIGNED;
        } else if (f.substr(0, 5) == "elem=") {
            bad = bad || !extra_number(f.substr(5), &elem);
        } else if (f.substr(0, 6) == "count=") {
            bad = bad || !extra_number(f.substr(6), &count);
        } else if (f.substr(0, 4) == "tag=" && f.size() > 4) {
            const std::string tag(f.substr(4, LAYOUT_NAME_MAX));
            m->typeTag = LayoutText(tag.c_str());
        } else if (f.substr(0, 5) == "bits=") {
            const std::string_view v = f.substr(5);
            const size_t colon = v.find(':');
            bits = true;
            bad = bad || colon == std::string_view::npos ||
                  !extra_number(v.substr(0, colon), &shift) ||
                  !extra_number(v.substr(colon + 1), &width);
        }
    }
    if (elem >= 0 || count >= 0) {
        // Both, each element at least a byte, and together exactly the member's length.
        bad = bad || elem < 1 || count < 0 || elem * count != m->elementSize;
        m->valueFlags |= VALUE_ARRAY;
        m->arrayElem = int32_t(std::max<int64_t>(elem, 0));
        m->arrayCount = int32_t(std::max<int64_t>(count, 0));
    }
    if (bits) {
        bad = bad || width < 1 || width > 64 || shift + width > int64_t(m->elementSize) * 8 ||
              shift > 255;
        m->valueFlags |= VALUE_BITS;
        m->bitShift = uint8_t(std::min<int64_t>(shift, 255));
        m->bitWidth = uint8_t(std::min<int64_t>(width, 64));
    }
    if (bad || (bits && elem >= 0))
        m->valueFlags |= VALUE_BAD;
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
    const char *bar = nullptr;
    if (std::strlen(line) >= LISTING_NAME_COLUMN) {
        const char *from = line + LISTING_NAME_COLUMN - 1;
        bar = std::strchr(from, '|');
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
    if (bar)
        read_extras(bar + 1, m);
    open->extras = open->extras || m->valueKind != VALUE_NONE;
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
