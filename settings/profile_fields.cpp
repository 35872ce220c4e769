// The table of the record's fields, built once from the record's own layout.
#include "settings/profile_fields.h"

#include "core/byte_view.h"

#include <charconv>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

// Gives access to single fields of the settings record by name, through a table of byte offsets,
// sizes and kinds taken from the struct itself. A caller finds a row by name or walks them all,
// then passes it with a record to be formatted or set. The row's kind decides how its bytes are
// treated: text as a bounded array, the rest as one 32-bit word. The table is built on first use
// and not changed afterwards, while the record is the caller's.
static void add(std::vector<ProfileField> &t, std::string name, size_t offset, size_t size,
                FieldKind kind) {
    t.push_back({std::move(name), uint32_t(offset), uint32_t(size), kind});
}

// Rows are appended in the order the members have in the record, which callers listing the fields
// rely on. A member added to the record needs a row here at the matching place, with its kind
// chosen by hand.
static std::vector<ProfileField> build_table() {
    using P = UserProfileStruct;
    std::vector<ProfileField> t;
    const auto u = FieldKind::Unsigned, s = FieldKind::Signed, x = FieldKind::Text;
    add(t, "reserved0[0]", offsetof(P, reserved0), 4, u);
    add(t, "reserved0[1]", offsetof(P, reserved0) + 4, 4, u);
    add(t, "recordSize", offsetof(P, recordSize), 4, u);
    add(t, "minSavedCommandLength", offsetof(P, minSavedCommandLength), 4, u);
    add(t, "baudRate", offsetof(P, baudRate), 4, s);
    add(t, "dataBits", offsetof(P, dataBits), 4, s);
    add(t, "stopBits", offsetof(P, stopBits), 4, s);
    add(t, "parity", offsetof(P, parity), 4, s);
    add(t, "integerSize", offsetof(P, integerSize), 4, s);
    add(t, "structFlags", offsetof(P, structFlags), 4, FieldKind::Flags);
    add(t, "displayFontSize", offsetof(P, displayFontSize), 4, s);
    add(t, "portName", offsetof(P, portName), sizeof(P::portName), x);
    add(t, "reservedText1", offsetof(P, reservedText1), sizeof(P::reservedText1), x);
    add(t, "reservedText2", offsetof(P, reservedText2), sizeof(P::reservedText2), x);
    add(t, "reservedText3", offsetof(P, reservedText3), sizeof(P::reservedText3), x);
    add(t, "logFileName", offsetof(P, logFileName), sizeof(P::logFileName), x);
    for (int i = 0; i < FUNCTION_KEY_COUNT; ++i) {
        // Each key entry takes 104 bytes, so functionKeys[3] starts at 1344 + 3 * 104 = 1656, with
        // its text there and its submitWithEnter at 1756.
        const size_t base = offsetof(P, functionKeys) + size_t(i) * sizeof(FunctionKeyEntry);
        const std::string prefix = "functionKeys[" + std::to_string(i) + "].";
        add(t, prefix + "text", base + offsetof(FunctionKeyEntry, text),
            sizeof(FunctionKeyEntry::text), x);
        add(t, prefix + "submitWithEnter", base + offsetof(FunctionKeyEntry, submitWithEnter), 4,
            u);
    }
    // Nested members need both offsets added: windowPlacement.x lies at 6336 + 16 = 6352 in the
    // record.
    const size_t wp = offsetof(P, windowPlacement);
    add(t, "windowPlacement.flags", wp + offsetof(WindowPlacement, flags), 4, FieldKind::Flags);
    add(t, "windowPlacement.height", wp + offsetof(WindowPlacement, height), 4, s);
    add(t, "windowPlacement.width", wp + offsetof(WindowPlacement, width), 4, s);
    add(t, "windowPlacement.y", wp + offsetof(WindowPlacement, y), 4, s);
    add(t, "windowPlacement.x", wp + offsetof(WindowPlacement, x), 4, s);
    add(t, "windowPlacement.insertBehind", wp + offsetof(WindowPlacement, insertBehind), 4, u);
    add(t, "windowPlacement.window", wp + offsetof(WindowPlacement, window), 4, u);
    add(t, "windowPlacement.reserved[0]", wp + offsetof(WindowPlacement, reserved), 4, u);
    add(t, "windowPlacement.reserved[1]", wp + offsetof(WindowPlacement, reserved) + 4, 4, u);
    add(t, "comTimeout", offsetof(P, comTimeout), 4, s);
    add(t, "comSpecialTimeout", offsetof(P, comSpecialTimeout), 4, s);
    add(t, "bufferLength", offsetof(P, bufferLength), 4, s);
    add(t, "delimiters", offsetof(P, delimiters), sizeof(P::delimiters), x);
    add(t, "makeCommand", offsetof(P, makeCommand), sizeof(P::makeCommand), x);
    add(t, "makeOutputFile", offsetof(P, makeOutputFile), sizeof(P::makeOutputFile), x);
    add(t, "printFontSize", offsetof(P, printFontSize), 4, s);
    add(t, "printQueueName", offsetof(P, printQueueName), sizeof(P::printQueueName), x);
    return t;
}

std::span<const ProfileField> ProfileFields() {
    // A function-local static is initialized once even when threads race here, and it lives until
    // the program ends, so spans and row pointers handed out stay valid.
    static const std::vector<ProfileField> table = build_table();
    return table;
}

// Linear search for an exact, case-sensitive match; an unknown name gives null, which the caller
// must test before using the row.
const ProfileField *FindProfileField(std::string_view name) {
    for (const ProfileField &f : ProfileFields())
        if (f.name == name)
            return &f;
    return nullptr;
}

static const char *field_bytes(const UserProfileStruct &p, const ProfileField &f) {
    return AsChars(&p) + f.offset;
}

std::string FormatProfileField(const UserProfileStruct &p, const ProfileField &f) {
    const char *bytes = field_bytes(p, f);
    if (f.kind == FieldKind::Text) {
        // A stored text need not be terminated; never read past its array.
        const void *nul = std::memchr(bytes, 0, f.size);
        return std::string(bytes, nul ? static_cast<const char *>(nul) - bytes : f.size);
    }
    // Copied out rather than read through a cast pointer, which keeps clear of alignment and
    // aliasing rules.
    uint32_t word;
    std::memcpy(&word, bytes, sizeof word);
    // The longest results, "-2147483648" with 11 characters and "0xFFFFFFFF" with 10, fit with
    // their terminator.
    char buf[16];
    switch (f.kind) {
    case FieldKind::Flags: std::snprintf(buf, sizeof buf, "0x%X", word); break;
    case FieldKind::Signed: std::snprintf(buf, sizeof buf, "%d", int32_t(word)); break;
    default: std::snprintf(buf, sizeof buf, "%u", word); break;
    }
    return buf;
}

// Decimal or 0x-hexadecimal, with a minus sign only where the field is signed.
static bool parse_number(std::string_view v, bool isSigned, uint32_t *out) {
    bool negative = false;
    // The sign comes off before the prefix is looked for, so "-0x10" gives -16. In an unsigned
    // field the minus stays and from_chars then rejects it.
    if (isSigned && !v.empty() && v.front() == '-') {
        negative = true;
        v.remove_prefix(1);
    }
    int base = 10;
    // Needs a digit after the prefix: a bare "0x" stays decimal, where parsing stops at the x and
    // the text is refused.
    if (v.size() > 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X')) {
        base = 16;
        v.remove_prefix(2);
    }
    if (v.empty())
        return false;
    // Parsed in 64 bits so that a value just beyond 32 bits is seen by the range tests below; one
    // too large even for 64 bits comes back as an error in ec.
    uint64_t magnitude = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), magnitude, base);
    // Requires the whole text to be used up, so "12ab" or a trailing blank fails.
    if (ec != std::errc() || end != v.data() + v.size())
        return false;
    if (!isSigned) {
        if (magnitude > UINT32_MAX)
            return false;
        *out = uint32_t(magnitude);
        return true;
    }
    // The negative side reaches one further: 2147483648 passes only with a minus. Hexadecimal is
    // held to the same limits, so 0xFFFFFFFF is refused for a signed field and does not become -1.
    if (negative ? magnitude > uint64_t(INT32_MAX) + 1 : magnitude > uint64_t(INT32_MAX))
        return false;
    *out = uint32_t(negative ? -int64_t(magnitude) : int64_t(magnitude));
    return true;
}

// Every check comes before the first write, so a refused value leaves the record as it was. The
// reason is written only on failure.
bool SetProfileField(UserProfileStruct *p, const ProfileField &f, std::string_view value,
                     std::string *why) {
    char *bytes = AsChars(p) + f.offset;
    if (f.kind == FieldKind::Text) {
        if (value.find('\0') != std::string_view::npos) {
            *why = f.name + ": a text cannot hold a NUL character";
            return false;
        }
        // One byte is kept for the terminator: portName with its 260 bytes takes up to 259
        // characters.
        if (value.size() > f.size - 1) {
            *why = f.name + ": value too long (" + std::to_string(value.size()) +
                   " characters, at most " + std::to_string(f.size - 1) + ")";
            return false;
        }
        // Clearing the whole array first supplies the terminator and removes the tail of a longer
        // earlier text, which would otherwise remain in the record.
        std::memset(bytes, 0, f.size);
        std::memcpy(bytes, value.data(), value.size());
        return true;
    }
    uint32_t word = 0;
    // Flags fields are parsed as unsigned, so they accept decimal as well as the hexadecimal form
    // they are shown in.
    if (!parse_number(value, f.kind == FieldKind::Signed, &word)) {
        *why = f.name + ": \"" + std::string(value) + "\" is not a valid " +
               (f.kind == FieldKind::Signed ? "signed" : "unsigned") + " 32-bit number";
        return false;
    }
    std::memcpy(bytes, &word, sizeof word);
    return true;
}
