// Colours and styles of received text: a small record a cell, kept for a line as runs from byte
// offsets, so that a line without colour has no runs and costs nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// What a colour of TextAttr holds.
enum : uint8_t { COLOR_KIND_DEFAULT = 0, COLOR_KIND_PALETTE, COLOR_KIND_RGB };
// TextAttr::flags.
enum : uint8_t {
    ATTR_BOLD = 1,
    ATTR_DIM = 2,
    ATTR_ITALIC = 4,
    ATTR_UNDERLINE = 8,
    ATTR_REVERSE = 16,
    ATTR_ALL = 31,
};

struct TextAttr {
    uint32_t fg : 24 = 0; // a palette index (0 to 255) or 0xRRGGBB, as fgKind says; else 0
    uint32_t fgKind : 2 = COLOR_KIND_DEFAULT;
    uint32_t flags : 6 = 0;
    uint32_t bg : 24 = 0;
    uint32_t bgKind : 2 = COLOR_KIND_DEFAULT;
    bool operator==(const TextAttr &) const = default;
};
static_assert(sizeof(TextAttr) == 8);

// Default colours, no style: text as it shows without escape sequences.
inline bool IsPlainAttr(TextAttr a) {
    return a == TextAttr{};
}
// Whether every field holds a value its kind allows.
bool AttrValid(TextAttr a);

// The attribute of a line's bytes from `begin` up to the next run's begin or the line's end.
struct AttrRun {
    uint32_t begin = 0;
    TextAttr attr;
    bool operator==(const AttrRun &) const = default;
};
// A line's runs: none for a line all plain; else the first begins at 0, each begins before the
// line's end and after the one before it, and neighbours differ. At most kMaxRunsPerLine: what
// would need more takes the attribute of the last run, so a line's runs never take more than
// 256 * 12 bytes (and the vector's own 24).
using AttrRuns = std::vector<AttrRun>;
constexpr size_t kMaxRunsPerLine = 256;

// A change of the current attribute at an offset of a piece of text (as the escape filter
// reports them): from `offset` on the text has `attr`.
struct AttrChange {
    uint32_t offset = 0;
    TextAttr attr;
};

// `added` bytes of attribute `attr` appended to a line of `length` bytes.
void AppendRun(AttrRuns &runs, size_t length, size_t added, TextAttr attr);
// `added` bytes appended to a line of `length` bytes; they begin with attribute `start` and
// change as `changes` say (offsets into the added bytes, in order; those at or past its end
// are left for the next piece).
void AppendRuns(AttrRuns &runs, size_t length, size_t added, TextAttr start,
                std::span<const AttrChange> changes);
// Bytes [begin, end) of a line of `length` bytes replaced by `replacement` bytes of attribute
// `attr`; what follows moves with them.
void SpliceRuns(AttrRuns &runs, size_t length, size_t begin, size_t end, size_t replacement,
                TextAttr attr);
// The line is cut to its first `length` bytes.
void CutRuns(AttrRuns &runs, size_t length);
// The runs of bytes [begin, end) of a line, as a line of their own.
AttrRuns SliceRuns(const AttrRuns &runs, size_t begin, size_t end);
// The attribute of the byte at `offset`.
TextAttr AttrAt(const AttrRuns &runs, size_t offset);
// The index of the run that holds `offset` (0 for none): painting walks on from there.
size_t RunIndexAt(const AttrRuns &runs, size_t offset);
// Whether `runs` keep the rules above for a line of `length` bytes.
bool RunsValid(const AttrRuns &runs, size_t length);
