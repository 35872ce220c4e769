// The settings record's fields by name, for showing and setting single fields of a profile.
#pragma once

#include "settings/user_profile.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

enum class FieldKind : uint8_t {
    Unsigned, // 32-bit, shown in decimal
    Flags,    // 32-bit bit set, shown in hexadecimal
    Signed,   // 32-bit, shown in decimal
    Text,     // NUL-terminated text in a fixed array
};

struct ProfileField {
    std::string name; // "baudRate", "functionKeys[3].text", "windowPlacement.x"
    uint32_t offset;  // in the record
    uint32_t size;    // bytes; a text holds at most size - 1 characters
    FieldKind kind;
};

// Every field of the record in layout order, reserved ones included.
std::span<const ProfileField> ProfileFields();
const ProfileField *FindProfileField(std::string_view name);

// The field's value as `show` and `get` print it (text up to its terminator).
std::string FormatProfileField(const UserProfileStruct &p, const ProfileField &f);
// Parses `value` into the field; false with `why` set when it does not fit the field.
// Numbers are decimal, or hexadecimal with 0x; a text must leave room for its terminator
// and fills the rest of its array with zero bytes.
bool SetProfileField(UserProfileStruct *p, const ProfileField &f, std::string_view value,
                     std::string *why);
