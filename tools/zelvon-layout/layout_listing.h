// Turns a tree of types into the aggregate-layout listing that Zelvon's listing reader loads.
//
// The listing, as zelvon-layout writes it:
//
//   Structure layouts from DWARF debug information, written by zelvon-layout (extra fields 1).
//
//   Aggregate struct layout, structure list_node of size 24
//   | Offset     | Length     |   Hex offset | Member          ...padded to 63... | Extra fields
//   |          0 |          8 |          0x0 | next                               | kind=ptr
//   tag=list_node |          8 |          8 |          0x8 | prev                               |
//   kind=ptr tag=list_node |         16 |          4 |         0x10 | key | kind=int signed
//
// A table starts at a line "Aggregate struct layout, structure TAG of size SIZE" ("union" in
// place of "struct" for a union; the reader takes the tag, skips "of size" and reads the
// size). Each member line is "| " with the offset in 10 columns, " | ", the length in 10
// columns, " | ", the offset in hexadecimal in 12 columns and " | ", so that the member's name
// starts in column 44; the name is padded with blanks to 63 characters and closed by " | ",
// and the extra fields follow. The title row of a table begins with "| " too, but its offset
// word is not a number, so a reader skips it. No other line begins with "| " or contains the
// word "Aggregate". Every line is shorter than 399 characters.
//
// Member names:
// - A member of a structure or union type has a line of its own (the extent of the whole
//   member), and its members follow with dotted names: link, link.next, link.prev.
// - An array member carries its dimensions: name[32], grid[2][3]; a dimension without a bound
//   is written [] (data[]). Array elements are not spelt out; an element of structure type
//   has its own table under its tag (tag= below), written too when TAGs were asked for.
// - An anonymous structure or union member is a line named <struct> or <union>; when the
//   enclosing aggregate has more than one anonymous member they are numbered in declaration
//   order, from 1, among its anonymous members: <union#1>, <struct#2>. The members inside
//   keep the names a C expression uses for them, without the anonymous level: for
//   struct s { union { int i; float f; }; } the lines are <union>, i and f.
// - A base class of a class is a line named <base:NAME>; its members follow as in C++, with
//   no prefix.
// - A name longer than 63 characters loses leading components: "..inner.field" stands for
//   the last whole components that fit (a single component is cut to its first 63).
// - Characters that are not printable ASCII, blanks and "|" become "?"; the word "Aggregate"
//   inside a name becomes "aggregate", since a reader takes a line holding it for a header.
// - A member with no bytes (a flexible array, an empty structure) is written with length 0,
//   which the reader skips.
//
// Extra fields, after the " | " that closes the name (the reader does not look there):
//
//   extras = field *( " " field )           in this order, each at most once
//   field  = "kind=" KIND                    always, first
//          | "signed"                        the value (each element's) is a signed number
//          | "tag=" TAG                      kind struct or union with a tag; kind ptr: the
//                                            tag of the structure or union it points to
//          | "elem=" SIZE                    arrays: the bytes of one element
//          | "count=" COUNT                  arrays: the number of elements, all dimensions
//                                            multiplied; 0 when a dimension has no bound
//          | "bits=" SHIFT ":" WIDTH         bit-fields
//   KIND   = "int" | "bool" | "char" | "enum" | "float" | "ptr" | "struct" | "union" | "other"
//
// Numbers are decimal, without sign or leading zeros. For an array, kind, signed and tag
// describe one element (the innermost one of a many-dimensional array), and length = elem x
// count. An 8-byte value is a member (or element) of 8 bytes whose kind is int, bool, char,
// enum, float or ptr; "other" holds functions, void and types with no kind above. A bit-field
// line's offset and length give a window of bytes that holds all its bits: its storage unit
// (the aligned unit of its declared type) when that holds them and lies inside the structure,
// else the smallest of 1, 2, 4 or 8 bytes from the byte of its first bit that lies inside,
// else the bytes it touches. Its value is (V >> SHIFT) & (2^WIDTH - 1), where V is the
// little-endian number of the window's bytes, sign-extended from WIDTH bits when "signed"
// stands. A reader of the extra fields ignores fields it does not know.
#pragma once

#include "tools/zelvon-layout/layout_types.h"

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// Limits of what a listing carries; they keep a malformed input from running away.
constexpr size_t kListingNameMax = 63;             // tags and names, as the reader keeps them
constexpr size_t kNestingMax = 48;                 // aggregate members spelt out inside others
constexpr size_t kMembersPerTableMax = 50000;      // member lines of one table
constexpr uint64_t kListingNumberMax = 0x7FFFFFFF; // offsets, lengths and sizes (read as int)

struct ListingStats {
    size_t tables = 0;
    size_t members = 0;        // member lines written
    size_t shortenedNames = 0; // names that lost leading components
    size_t membersLeftOut = 0; // past kMembersPerTableMax, or beyond 32-bit offsets
};

// Whether `tag` can head a table: 1 to 63 printable characters, no blank and no "|".
bool IsListableTag(std::string_view tag);

// The lines that open a listing.
void AppendListingPreamble(std::string *out);

// Appends the table of `type` (a structure or union) under `tag`. A type whose size does not
// fit the listing writes nothing and returns false.
bool AppendLayoutTable(std::string_view tag, const LayoutType &type, std::string *out,
                       ListingStats *stats);

// Adds the tags of the structures and unions that `type` holds as array elements, anywhere in
// the members the table spells out: a user needs their tables to look at one element.
void CollectElementTags(const LayoutType &type, std::set<std::string> *tags);

// The tags to write when the user asked for `requested`: those that `find` knows, and the
// element tags they need (CollectElementTags), in ascending order. Requested tags that `find`
// does not know are added to `unknown`.
std::vector<std::string>
SelectTags(const std::vector<std::string> &requested,
           const std::function<const LayoutType *(const std::string &)> &find,
           std::vector<std::string> *unknown);
