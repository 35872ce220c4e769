// FormatDumpReply and the two member layouts. Every read of the byte buffer is checked
// against its capacity, and every value text against its 399 characters.
#include "structs/dump_format.h"

#include "core/pointer_words.h"
#include "structs/dump_decode.h"
#include "structs/dump_dialects.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

// Room for an address, a name of up to 127 characters and a full value text.
static constexpr size_t kLineSize = 600;

static const char kAddressingError1[] = "Addressing error 1. Try .i to page it in.\n";
static const char kAddressingError2[] =
    "Addressing error 2. Increase COM Special Timeout on the heuristics dialog.\n";

static void emit_line(void *, const char *text, LogFormat log) {
    EmitLine(text, log);
}
static void show_line(void *, const char *text, LogFormat log) {
    ShowLine(text, log);
}

// A value text that never grows past VALUE_TEXT_MAX; what does not fit is replaced by the mark.
struct ValueText {
    char text[VALUE_TEXT_MAX + 1] = {};
    size_t length = 0;
    bool cut = false;

    void append(const char *piece, size_t n) {
        if (cut)
            return;
        if (length + n <= VALUE_TEXT_MAX) {
            std::memcpy(text + length, piece, n);
            length += n;
        } else {
            const size_t room = VALUE_TEXT_MAX - (sizeof CUT_MARK - 1);
            length = std::min(length, room);
            const size_t take = std::min(n, room - length);
            std::memcpy(text + length, piece, take);
            length += take;
            std::memcpy(text + length, CUT_MARK, sizeof CUT_MARK - 1);
            length += sizeof CUT_MARK - 1;
            cut = true;
        }
        text[length] = '\0';
    }
    void append(const char *piece) { append(piece, std::strlen(piece)); }
    // Bytes shown as text up to the first zero; control characters would break the line
    // apart on the display, so they show as dots.
    void append_text(const uint8_t *bytes, size_t n) {
        char piece[VALUE_TEXT_MAX + 1];
        size_t k = 0;
        for (size_t i = 0; i < n && bytes[i] && k <= VALUE_TEXT_MAX; ++i)
            piece[k++] = (bytes[i] < 0x20 || bytes[i] == 0x7F) ? '.' : char(bytes[i]);
        append(piece, k);
    }
};

static uint32_t le16(const uint8_t *p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}
static uint32_t le32(const uint8_t *p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

static uint32_t address(const DumpView &v, int64_t offset) {
    return uint32_t(uint64_t(v.base) + uint64_t(offset));
}

// The address column: "SSSS:OOOOOOOO" as the classic debugger addresses memory, and so a flat
// address that fits 32 bits (segment 0000); a flat one that does not, or any flat one of a
// structure whose listing has extra fields, as 16 digits.
struct AddressText {
    char text[24];
    AddressText(const DumpView &v, int64_t offset, bool wide) {
        const uint64_t flat = v.address + uint64_t(offset);
        if (!v.flat)
            std::snprintf(text, sizeof text, "%04X:%08X", unsigned(v.segment),
                          unsigned(address(v, offset)));
        else if (wide || flat > UINT32_MAX)
            std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(flat));
        else
            std::snprintf(text, sizeof text, "0000:%08X", unsigned(flat));
    }
};

// A little-endian number of 1 to 8 bytes.
uint64_t le_n(const uint8_t *p, int64_t n) {
    uint64_t v = 0;
    for (int64_t i = n - 1; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

// A structure larger than the byte buffer: its members from `offset` on cannot be shown.
static void beyond_buffer(const DumpView &v, int64_t offset, const LineSink &sink) {
    char line[200];
    std::snprintf(line, sizeof line,
                  "The structure is larger than the %u bytes a dump can hold; members from "
                  "+%llX on are not shown.\n",
                  unsigned(v.capacity), static_cast<unsigned long long>(offset));
    sink.emit(sink.ctx, line, LogFormat::NewLine);
}

static bool buffer_full(const DumpView &v) {
    return v.count >= v.capacity;
}

static void note_pointer(void *, const char *line, size_t begin, size_t end, const char *command) {
    std::string_view text(line);
    if (!text.empty() && text.back() == '\n')
        text.remove_suffix(1);
    NotePointerWord(text, begin, end, command);
}

LineSink EngineLineSink() {
    LineSink sink{emit_line, show_line, nullptr};
    sink.pointer = note_pointer;
    return sink;
}

bool PointerAddressWord(const DumpView &v, uint64_t value, char *out, size_t size) {
    if (v.flat) {
        std::snprintf(out, size, "0x%llx", static_cast<unsigned long long>(value));
        return true;
    }
    if (value > UINT32_MAX)
        return false;
    if (v.segment)
        std::snprintf(out, size, "%04X:%08X", unsigned(v.segment), unsigned(value));
    else
        std::snprintf(out, size, "%%%08X", unsigned(value));
    return true;
}

// The structure a member points to, when the layouts know it: its line shows "-> TAG" after
// the value, and a click on the value follows it.
static const char *known_target(const MemberEntry *m) {
    if (m->valueKind != VALUE_PTR || !m->typeTag ||
        (m->valueFlags & (VALUE_ARRAY | VALUE_BITS | VALUE_BAD)))
        return nullptr;
    const StructEntry *target = hFindStruct(m->typeTag);
    return target ? target->name : nullptr;
}

// Ends a pointer's line ("PREFIX VALUE" so far, the value from `begin`) with the target's tag
// and tells the sink where the value stands and how to follow it; a null pointer is not
// followed.
static void end_pointer_line(char *line, size_t size, size_t begin, size_t digits, uint64_t value,
                             const char *tag, const DumpView &v, const LineSink &sink) {
    const size_t n = std::strlen(line);
    std::snprintf(line + n, size - n, "%s-> %s\n", n > 0 && line[n - 1] == ' ' ? "" : " ", tag);
    char word[40], command[kLineSize];
    if (!sink.pointer || value == 0 || !PointerAddressWord(v, value, word, sizeof word))
        return;
    std::snprintf(command, sizeof command, "fm %s %s", word, tag);
    sink.pointer(sink.ctx, line, begin, begin + digits, command);
}

static bool shown(const DumpView &v, const MemberEntry *m) {
    return !v.shown || v.shown(m, v.shownCtx);
}

uint32_t FormatParsedMembers(const StructEntry *s, const DumpView &v, const LineSink &sink) {
    int64_t running = 0;
    for (const LayoutNode *n = s->members.head; n; n = n->next) {
        const auto *m = static_cast<const MemberEntry *>(n);
        const int64_t size = m->elementSize, count = m->count;
        if (!shown(v, m)) {
            running += std::max(size * count, size);
            continue;
        }
        // Where the member's bytes stand in the buffer.
        const int64_t at = running - v.first;
        if (count >= 1) {
            // Strictly, every byte the member covers must have arrived; else its start.
            const int64_t end = v.strict ? at + std::max(size * count, size) : at;
            if (buffer_full(v) && (v.strict ? end > v.capacity : at >= v.capacity)) {
                beyond_buffer(v, running, sink);
                return 1;
            }
            if (at < 0 || (v.strict ? end > int64_t(v.count) : at > int64_t(v.count))) {
                sink.emit(sink.ctx, kAddressingError2, LogFormat::NewLine);
                return 0;
            }
        }
        ValueText value;
        int64_t pos = at;
        // Every element after the first only adds to the value text, so the loop ends as
        // soon as that is full or the buffer ends.
        for (int64_t e = 0; e < count && !value.cut; ++e) {
            if (size == 1 && count == 1) {
                char piece[4];
                std::snprintf(piece, sizeof piece, "%02x", unsigned(v.bytes[pos]));
                value.append(piece);
                break;
            }
            if (size == 1) {
                const int64_t n = std::min<int64_t>(count, v.capacity - pos);
                value.append_text(v.bytes + pos, size_t(std::min<int64_t>(n, VALUE_TEXT_MAX + 1)));
                break;
            }
            if (size != 2 && size != 4)
                break; // a double, a nested structure: name and address only
            if (pos + size > v.capacity) {
                value.append(CUT_MARK);
                break;
            }
            char piece[12];
            if (size == 2)
                std::snprintf(piece, sizeof piece, "%04x ", unsigned(le16(v.bytes + pos)));
            else
                std::snprintf(piece, sizeof piece, "%08x ", unsigned(le32(v.bytes + pos)));
            value.append(piece);
            pos += size;
        }
        char line[kLineSize];
        const char *target = size == 4 && count == 1 ? known_target(m) : nullptr;
        if (target && at >= 0 && at + 4 <= int64_t(v.capacity)) {
            const int begin = std::snprintf(line, sizeof line, "%s %-28s ",
                                            AddressText(v, running, false).text, MemberName(m));
            std::snprintf(line + begin, sizeof line - size_t(begin), "%s", value.text);
            end_pointer_line(line, sizeof line, size_t(begin), 8, le32(v.bytes + at), target, v,
                             sink);
        } else {
            std::snprintf(line, sizeof line, "%s %-28s %s\n", AddressText(v, running, false).text,
                          MemberName(m), value.text);
        }
        sink.emit(sink.ctx, line, LogFormat::NewLine);
        running += std::max(size * count, size);
    }
    return 1;
}

// The bytes a listing member prints from: its own length for 1, 2 and 4 bytes and for a byte
// array ("name[32]" of length 32); 0 for the members shown by name and address only.
static int64_t listing_read_length(const MemberEntry *m) {
    const int64_t size = m->elementSize;
    if (size == 1 || size == 2 || size == 4)
        return size;
    const char *bracket = std::strchr(m->nameText ? m->nameText : "", '[');
    if (!bracket)
        return 0;
    char *end = nullptr;
    const long dimension = std::strtol(bracket + 1, &end, 10);
    return end != bracket + 1 && dimension == size && size > 0 ? size : 0;
}

// What a member with extra fields shows, and the bytes that reads: 0 for those shown by name
// and address only (aggregates, functions, arrays of aggregates, odd sizes, a contradiction).
static int64_t extras_read_length(const MemberEntry *m) {
    const int64_t size = m->elementSize;
    if (m->valueFlags & VALUE_BAD)
        return 0;
    if (m->valueFlags & VALUE_BITS)
        return size;
    const uint8_t kind = m->valueKind;
    if (kind == VALUE_STRUCT || kind == VALUE_UNION || kind == VALUE_OTHER)
        return 0;
    const int64_t unit = (m->valueFlags & VALUE_ARRAY) ? m->arrayElem : size;
    return unit == 1 || unit == 2 || unit == 4 || unit == 8 ? size : 0;
}

// The value text of a member with extra fields, from its bytes at p (all of them present).
static void extras_value(const MemberEntry *m, const uint8_t *p, ValueText *value) {
    char piece[32];
    if (m->valueFlags & VALUE_BITS) {
        // Bit k of the window is bit k % 8 of byte k / 8: little-endian, whatever the length.
        uint64_t v = 0;
        for (int i = m->bitWidth - 1; i >= 0; --i) {
            const int bit = m->bitShift + i;
            v = v << 1 | ((p[bit / 8] >> (bit % 8)) & 1u);
        }
        const uint64_t top = uint64_t(1) << (m->bitWidth - 1);
        if ((m->valueFlags & VALUE_SIGNED) && (v & top))
            std::snprintf(piece, sizeof piece, "-%llx",
                          static_cast<unsigned long long>(((~v) & (top * 2 - 1)) + 1));
        else
            std::snprintf(piece, sizeof piece, "%llx", static_cast<unsigned long long>(v));
        value->append(piece);
        return;
    }
    if (!(m->valueFlags & VALUE_ARRAY)) {
        const int64_t size = m->elementSize;
        const unsigned long long v = le_n(p, size);
        if (size == 1)
            std::snprintf(piece, sizeof piece, "%01llx", v);
        else
            std::snprintf(piece, sizeof piece, "%0*llx", int(size * 2), v);
        value->append(piece);
        return;
    }
    const int64_t elem = m->arrayElem, count = m->arrayCount;
    if (m->valueKind == VALUE_CHAR && elem == 1) {
        value->append_text(p, size_t(std::min<int64_t>(count, VALUE_TEXT_MAX + 1)));
        return;
    }
    for (int64_t e = 0; e < count && !value->cut; ++e) {
        std::snprintf(piece, sizeof piece, e ? " %0*llx" : "%0*llx", int(elem * 2),
                      static_cast<unsigned long long>(le_n(p + e * elem, elem)));
        value->append(piece);
    }
}

uint32_t FormatListingMembers(const StructEntry *s, const DumpView &v, const LineSink &sink) {
    for (const LayoutNode *n = s->members.head; n; n = n->next) {
        const auto *m = static_cast<const MemberEntry *>(n);
        if (!shown(v, m))
            continue;
        const int64_t offset = m->offset, size = m->elementSize;
        const bool extras = s->extras && m->valueKind != VALUE_NONE;
        const int64_t length = extras ? extras_read_length(m) : listing_read_length(m);
        // A member is shown only from bytes that arrived: what lies beyond them is stale.
        // Strictly, the whole member must have arrived. `from` is where its bytes stand.
        const int64_t from = offset - v.first;
        const int64_t last = from + std::max<int64_t>(v.strict ? size : length, 0);
        const bool reads = v.strict || length > 0;
        if (from < 0 || (reads ? last > int64_t(v.count) : from > int64_t(v.count))) {
            if (from >= 0 && buffer_full(v) && (reads ? last > v.capacity : from >= v.capacity)) {
                beyond_buffer(v, offset, sink);
                return 1;
            }
            sink.emit(sink.ctx, kAddressingError2, LogFormat::NewLine);
            return 0;
        }
        const char *name = MemberName(m);
        const AddressText at(v, offset, s->extras);
        char line[kLineSize];
        const uint8_t *p = v.bytes + from;
        const char *target =
            extras && length == size && (size == 4 || size == 8) ? known_target(m) : nullptr;
        if (length == 0) {
            std::snprintf(line, sizeof line, "%s %-30s\n", at.text, name);
        } else if (target) {
            ValueText value;
            extras_value(m, p, &value);
            const int begin = std::snprintf(line, sizeof line, "%s %-30s ", at.text, name);
            std::snprintf(line + begin, sizeof line - size_t(begin), "%s", value.text);
            end_pointer_line(line, sizeof line, size_t(begin), size_t(size * 2), le_n(p, size),
                             target, v, sink);
        } else if (extras) {
            ValueText value;
            extras_value(m, p, &value);
            std::snprintf(line, sizeof line, "%s %-30s %s\n", at.text, name, value.text);
        } else if (size == 1) {
            std::snprintf(line, sizeof line, "%s %-30s %01x\n", at.text, name, unsigned(*p));
        } else if (size == 2) {
            std::snprintf(line, sizeof line, "%s %-30s %04x\n", at.text, name, le16(p));
        } else if (size == 4) {
            std::snprintf(line, sizeof line, "%s %-30s %08x\n", at.text, name, le32(p));
        } else {
            ValueText value;
            value.append_text(p, size_t(std::min<int64_t>(length, VALUE_TEXT_MAX + 1)));
            std::snprintf(line, sizeof line, "%s %-30s %s\n", at.text, name, value.text);
        }
        sink.show(sink.ctx, line, LogFormat::AsIs);
    }
    return 1;
}

uint32_t FormatDumpReply(const StructEntry *s, const char *text, size_t length, uint8_t *bytes,
                         uint32_t capacity, bool listing, const LineSink &sink,
                         const DumpAsked *asked) {
    char header[kLineSize];
    std::snprintf(header, sizeof header, "Structure %s:\n", s->name);
    sink.emit(sink.ctx, header, LogFormat::AsIs);
    const bool dialect = asked && asked->dialect != DIALECT_CLASSIC;
    // A dialect's request asks for no more than its rows fit in the capture; so much a dump
    // holds.
    const uint32_t maxBytes = dialect ? DialectRules(asked->dialect).maxBytes : 0;
    const uint32_t room = maxBytes ? std::min(capacity, maxBytes) : capacity;
    DumpDecoded decoded;
    const DecodeResult result =
        dialect ? DecodeDialectReply(asked->dialect, text, length, asked->command, asked->address,
                                     asked->length, bytes, room, &decoded)
                : DecodeDumpReply(text, length, bytes, capacity, &decoded);
    if (result == DecodeResult::AddressError) {
        sink.emit(sink.ctx, kAddressingError1, LogFormat::AsIs);
        return 0;
    }
    DumpView view{bytes, decoded.count, room, decoded.segment, decoded.base};
    view.flat = decoded.flat;
    view.address = decoded.address;
    view.strict = dialect;
    return listing ? FormatListingMembers(s, view, sink) : FormatParsedMembers(s, view, sink);
}
