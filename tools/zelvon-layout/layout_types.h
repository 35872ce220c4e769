// The tree of types that the listing writer lays out: what debug information says about a
// type, in the writer's own terms, so that the writer can be driven without any DWARF.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class TypeKind : uint8_t {
    Int,     // an integer
    Bool,    // a boolean
    Char,    // a character: arrays of them read as text
    Enum,    // an enumeration
    Float,   // a floating-point number
    Pointer, // an address (pointers and references)
    Struct,  // a structure or class
    Union,   // a union
    Array,   // an array; its element type and dimensions say the rest
    Other,   // functions, void, and what the writer has no words for
};

struct LayoutType;

// One member of a structure or union.
struct LayoutField {
    std::string name; // empty for an anonymous structure or union member
    const LayoutType *type = nullptr;
    uint64_t offset = 0; // bytes from the start of the enclosing aggregate
    bool isBase = false; // a base class of a class; its members belong to the derived one
    bool isBitField = false;
    uint64_t bitOffset = 0; // bit-fields: the first bit from the enclosing aggregate's start,
                            // bit n being bit n % 8 of byte n / 8 (little-endian numbering)
    uint32_t bitWidth = 0;
};

// A type with its size. Types are shared between the members that use them; malformed input
// may even make an aggregate contain itself, which the writer stops at.
struct LayoutType {
    TypeKind kind = TypeKind::Other;
    uint64_t size = 0;
    bool isSigned = false;
    std::string name; // the tag of a structure or union; empty when it has none
    // Arrays: the element type (never itself an array: nested arrays are one array with
    // several dimensions) and the dimensions, outermost first.
    const LayoutType *element = nullptr;
    std::vector<int64_t> dims;       // kNoBound for a dimension without a bound (`data[]`)
    std::vector<LayoutField> fields; // structures and unions, in declaration order
    // Pointers: the tag of the structure or union they point to (through typedefs and
    // qualifiers), when it has one; empty for any other target.
    std::string pointee;

    static constexpr int64_t kNoBound = -1;
};
