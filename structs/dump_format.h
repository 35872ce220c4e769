// The structure dump formatter: one line per member with its address, name and value, in the
// layout of parsed structures (element size and count) or of listing structures (offsets).
#pragma once

#include "settings/preferences.h"
#include "structs/layout_model.h"
#include "structs/line_output.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Where formatted lines go: `emit` by the capture mode, `show` to the display whatever it is.
// `pointer`, when set, hears of each line that shows the value of a pointer to a structure the
// layouts know, before the line goes out: the line (with its line feed), the value's bytes in
// it and the fm command that follows the pointer.
struct LineSink {
    void (*emit)(void *ctx, const char *text, LogFormat log);
    void (*show)(void *ctx, const char *text, LogFormat log);
    void *ctx;
    void (*pointer)(void *ctx, const char *line, size_t begin, size_t end,
                    const char *command) = nullptr;
};
// EmitLine and ShowLine.
LineSink EngineLineSink();

// A value text holds at most this many characters; a longer one ends in CUT_MARK.
constexpr size_t VALUE_TEXT_MAX = 399;
constexpr const char CUT_MARK[] = "...";

struct DumpView {
    const uint8_t *bytes;
    uint32_t count;    // bytes decoded
    uint32_t capacity; // size of the byte buffer: nothing past it is ever read
    uint32_t segment;
    uint32_t base;
    // Dialects other than the classic one: the first byte's flat address (segment and base
    // do not apply), and members shown only when every byte of theirs arrived.
    bool flat = false;
    uint64_t address = 0;
    bool strict = false;
    // The structure's offset of bytes[0]: a list walk asks for the span its fields need.
    int64_t first = 0;
    // The members shown, when not all (a list walk's fields); the others are passed over.
    bool (*shown)(const MemberEntry *m, const void *ctx) = nullptr;
    const void *shownCtx = nullptr;
};

// The word that addresses `value` in the fm command a click on a pointer types: 0x and its
// hexadecimal digits, or in a dump of segmented addresses the segment's selector and the value
// as its offset (a linear "%" address when the selector is 0). False when the value cannot be
// written so (more than 32 bits in a segment).
bool PointerAddressWord(const DumpView &v, uint64_t value, char *out, size_t size);

// Formats the structure's members from the decoded bytes; 1 when every member was formatted,
// 0 after "Addressing error 2" (a member lies beyond the bytes that arrived).
uint32_t FormatParsedMembers(const StructEntry *s, const DumpView &v, const LineSink &sink);
uint32_t FormatListingMembers(const StructEntry *s, const DumpView &v, const LineSink &sink);

// How the dump was asked for, for dialects other than the classic one.
struct DumpAsked {
    DumpDialect dialect = DIALECT_CLASSIC;
    std::string_view command; // the request without its carriage return, as its echo reads
    std::string_view address; // the address word as typed
    uint32_t length = 0;      // the bytes asked for
};

// The whole of UM_FORMATDUMP's output for one captured reply: the header, the decoding of the
// rows into `bytes` (capacity bytes; the count starts at 0), the members in the chosen layout.
// Without `asked` (or with the classic dialect) the reply is read as the classic debugger's.
// 1 formatted, 0 addressing error.
uint32_t FormatDumpReply(const StructEntry *s, const char *text, size_t length, uint8_t *bytes,
                         uint32_t capacity, bool listing, const LineSink &sink,
                         const DumpAsked *asked = nullptr);
