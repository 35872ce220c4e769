// FormatDumpReply and the two member layouts. Every read of the byte buffer is checked
// against its capacity, and every value text against its 399 characters.
#include "structs/dump_format.h"

#include "structs/dump_decode.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

LineSink EngineLineSink() {
    return LineSink{emit_line, show_line, nullptr};
}

uint32_t FormatParsedMembers(const StructEntry *s, const DumpView &v, const LineSink &sink) {
    int64_t running = 0;
    for (const LayoutNode *n = s->members.head; n; n = n->next) {
        const auto *m = static_cast<const MemberEntry *>(n);
        const int64_t size = m->elementSize, count = m->count;
        if (count >= 1) {
            if (buffer_full(v) && running >= v.capacity) {
                beyond_buffer(v, running, sink);
                return 1;
            }
            if (running < 0 || running > int64_t(v.count)) {
                sink.emit(sink.ctx, kAddressingError2, LogFormat::NewLine);
                return 0;
            }
        }
        ValueText value;
        int64_t pos = running;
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
        std::snprintf(line, sizeof line, "%04X:%08X %-28s %s\n", unsigned(v.segment),
                      unsigned(address(v, running)), MemberName(m), value.text);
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

uint32_t FormatListingMembers(const StructEntry *s, const DumpView &v, const LineSink &sink) {
    for (const LayoutNode *n = s->members.head; n; n = n->next) {
        const auto *m = static_cast<const MemberEntry *>(n);
        const int64_t offset = m->offset, size = m->elementSize;
        const int64_t length = listing_read_length(m);
        // A member is shown only from bytes that arrived: what lies beyond them is stale.
        const int64_t last = offset + std::max<int64_t>(length, 0);
        if (offset < 0 || (length > 0 ? last > int64_t(v.count) : offset > int64_t(v.count))) {
            if (offset >= 0 && buffer_full(v) &&
                (length > 0 ? last > v.capacity : offset >= v.capacity)) {
                beyond_buffer(v, offset, sink);
                return 1;
            }
            sink.emit(sink.ctx, kAddressingError2, LogFormat::NewLine);
            return 0;
        }
        const char *name = MemberName(m);
        const unsigned seg = unsigned(v.segment), at = unsigned(address(v, offset));
        char line[kLineSize];
        const uint8_t *p = v.bytes + offset;
        if (length == 0) {
            std::snprintf(line, sizeof line, "%04X:%08X %-30s\n", seg, at, name);
        } else if (size == 1) {
            std::snprintf(line, sizeof line, "%04X:%08X %-30s %01x\n", seg, at, name, unsigned(*p));
        } else if (size == 2) {
            std::snprintf(line, sizeof line, "%04X:%08X %-30s %04x\n", seg, at, name, le16(p));
        } else if (size == 4) {
            std::snprintf(line, sizeof line, "%04X:%08X %-30s %08x\n", seg, at, name, le32(p));
        } else {
            ValueText value;
            value.append_text(p, size_t(std::min<int64_t>(length, VALUE_TEXT_MAX + 1)));
            std::snprintf(line, sizeof line, "%04X:%08X %-30s %s\n", seg, at, name, value.text);
        }
        sink.show(sink.ctx, line, LogFormat::AsIs);
    }
    return 1;
}

uint32_t FormatDumpReply(const StructEntry *s, const char *text, size_t length, uint8_t *bytes,
                         uint32_t capacity, bool listing, const LineSink &sink) {
    char header[kLineSize];
    std::snprintf(header, sizeof header, "Structure %s:\n", s->name);
    sink.emit(sink.ctx, header, LogFormat::AsIs);
    DumpDecoded decoded;
    if (DecodeDumpReply(text, length, bytes, capacity, &decoded) == DecodeResult::AddressError) {
        sink.emit(sink.ctx, kAddressingError1, LogFormat::AsIs);
        return 0;
    }
    const DumpView view{bytes, decoded.count, capacity, decoded.segment, decoded.base};
    return listing ? FormatListingMembers(s, view, sink) : FormatParsedMembers(s, view, sink);
}
