// The structure dump formatter: one line per member with its address, name and value, in the
// layout of parsed structures (element size and count) or of listing structures (offsets).
#pragma once

#include "structs/layout_model.h"
#include "structs/line_output.h"

#include <cstddef>
#include <cstdint>

// Where formatted lines go: `emit` by the capture mode, `show` to the display whatever it is.
struct LineSink {
    void (*emit)(void *ctx, const char *text, LogFormat log);
    void (*show)(void *ctx, const char *text, LogFormat log);
    void *ctx;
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
};

// Formats the structure's members from the decoded bytes; 1 when every member was formatted,
// 0 after "Addressing error 2" (a member lies beyond the bytes that arrived).
uint32_t FormatParsedMembers(const StructEntry *s, const DumpView &v, const LineSink &sink);
uint32_t FormatListingMembers(const StructEntry *s, const DumpView &v, const LineSink &sink);

// The whole of UM_FORMATDUMP's output for one captured reply: the header, the decoding of the
// rows into `bytes` (capacity bytes; the count starts at 0), the members in the chosen layout.
// 1 formatted, 0 addressing error.
uint32_t FormatDumpReply(const StructEntry *s, const char *text, size_t length, uint8_t *bytes,
                         uint32_t capacity, bool listing, const LineSink &sink);
