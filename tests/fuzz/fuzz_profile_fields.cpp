// Fuzz target: the field names and FIELD=VALUE assignments of zelvon-profile, applied to a
// record of any bytes, each checked against the rules of the field's kind.
//
// Input: a flag byte, then the text of the assignments (one per line) on the built-in
// defaults; or, with the flag's low bit, a length byte and that many bytes repeated to fill
// the record (texts with and without terminators, any numbers) before the assignments.
#include "settings/profile_fields.h"
#include "settings/user_profile.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

const char *KindName(FieldKind k) {
    switch (k) {
    case FieldKind::Unsigned: return "unsigned";
    case FieldKind::Flags: return "flags";
    case FieldKind::Signed: return "signed";
    default: return "text";
    }
}

// The table covers the record exactly once, in layout order, with unique names.
void CheckTable() {
    uint32_t next = 0;
    for (const ProfileField &f : ProfileFields()) {
        FUZZ_CHECK(f.offset == next, f.name + " at offset " + std::to_string(f.offset) +
                                         ", the previous field ended at " + std::to_string(next));
        FUZZ_CHECK(f.kind == FieldKind::Text ? f.size >= 1 : f.size == 4,
                   f.name + " has size " + std::to_string(f.size) + " for a " + KindName(f.kind));
        FUZZ_CHECK(FindProfileField(f.name) == &f, f.name + " is not found by its own name");
        next += f.size;
    }
    FUZZ_CHECK(next == PROFILE_RECORD_SIZE, "the fields cover " + std::to_string(next) + " bytes");
}

int DigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 99;
}

// Decimal, or hexadecimal after 0x or 0X; a minus sign only for a signed field; the whole
// value must be the number and it must fit 32 bits of its kind.
std::optional<uint32_t> ReferenceNumber(std::string_view v, bool isSigned) {
    const bool negative = isSigned && !v.empty() && v[0] == '-';
    if (negative)
        v.remove_prefix(1);
    unsigned base = 10;
    if (v.size() > 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X')) {
        base = 16;
        v.remove_prefix(2);
    }
    if (v.empty())
        return std::nullopt;
    uint64_t magnitude = 0;
    for (char c : v) {
        const unsigned digit = unsigned(DigitValue(c));
        if (digit >= base)
            return std::nullopt;
        magnitude = magnitude * base + digit;
        if (magnitude > (uint64_t(1) << 33))
            return std::nullopt; // past every limit below, and no overflow on the way
    }
    if (!isSigned)
        return magnitude <= UINT32_MAX ? std::optional<uint32_t>(uint32_t(magnitude))
                                       : std::nullopt;
    const int64_t n = negative ? -int64_t(magnitude) : int64_t(magnitude);
    if (n < INT32_MIN || n > INT32_MAX)
        return std::nullopt;
    return uint32_t(int32_t(n));
}

const char *Bytes(const UserProfileStruct &p) {
    return reinterpret_cast<const char *>(&p);
}

// Only the field's own bytes may differ.
void CheckOthersKept(const UserProfileStruct &before, const UserProfileStruct &after,
                     const ProfileField &f) {
    FUZZ_CHECK(std::memcmp(Bytes(before), Bytes(after), f.offset) == 0 &&
                   std::memcmp(Bytes(before) + f.offset + f.size, Bytes(after) + f.offset + f.size,
                               PROFILE_RECORD_SIZE - f.offset - f.size) == 0,
               "setting " + f.name + " changed bytes outside it");
}

// What `show` prints of every field, read back by `set`, leaves the field as it was: its text
// up to the terminator, or its 32 bits.
void CheckShowAndSetBack(const UserProfileStruct &p) {
    for (const ProfileField &f : ProfileFields()) {
        const std::string shown = FormatProfileField(p, f);
        const char *bytes = Bytes(p) + f.offset;
        UserProfileStruct copy = p;
        std::string why;
        const bool ok = SetProfileField(&copy, f, shown, &why);
        if (f.kind == FieldKind::Text) {
            const void *nul = std::memchr(bytes, 0, f.size);
            const size_t len = nul ? size_t(static_cast<const char *>(nul) - bytes) : f.size;
            FUZZ_CHECK(shown == std::string_view(bytes, len),
                       f.name + " shown as \"" + Shown(shown) + "\", holds \"" +
                           Shown(std::string_view(bytes, len)) + "\"");
            // An unterminated array shows all its bytes, one more than a value may hold.
            FUZZ_CHECK(ok == (nul != nullptr), f.name + ": setting back what show printed " +
                                                   (ok ? "worked" : "failed: " + why));
            if (ok)
                FUZZ_CHECK(std::memcmp(Bytes(copy) + f.offset, bytes, len + 1) == 0,
                           f.name + " did not come back");
        } else {
            FUZZ_CHECK(ok, f.name + ": setting back \"" + shown + "\" failed: " + why);
            FUZZ_CHECK(std::memcmp(Bytes(copy) + f.offset, bytes, 4) == 0,
                       f.name + " shown as " + shown + " did not come back");
        }
        if (ok)
            CheckOthersKept(p, copy, f);
    }
}

// One argument as `zelvon-profile set` takes it.
void Assign(UserProfileStruct *p, std::string_view arg) {
    const size_t eq = arg.find('=');
    if (eq == std::string_view::npos)
        return;
    const std::string_view name = arg.substr(0, eq), value = arg.substr(eq + 1);
    const ProfileField *f = FindProfileField(name);
    if (!f) {
        for (const ProfileField &g : ProfileFields())
            FUZZ_CHECK(g.name != name, "field " + g.name + " is not found by its name");
        return;
    }
    FUZZ_CHECK(f->name == name, "\"" + Shown(name) + "\" found field " + f->name);

    const UserProfileStruct before = *p;
    std::string why;
    const bool ok = SetProfileField(p, *f, value, &why);
    if (!ok) {
        FUZZ_CHECK(std::memcmp(&before, p, sizeof before) == 0,
                   "a refused value for " + f->name + " changed the record");
        FUZZ_CHECK(why.rfind(f->name + ": ", 0) == 0,
                   "the refusal does not name its field: \"" + Shown(why) + "\"");
    } else {
        FUZZ_CHECK(why.empty(), "an accepted value came with a reason: " + why);
        CheckOthersKept(before, *p, *f);
    }
    const char *bytes = Bytes(*p) + f->offset;
    if (f->kind == FieldKind::Text) {
        const bool fits = value.find('\0') == std::string_view::npos && value.size() < f->size;
        FUZZ_CHECK(ok == fits, f->name + ": a value of " + std::to_string(value.size()) +
                                   " bytes was " + (ok ? "accepted" : "refused"));
        if (ok) {
            FUZZ_CHECK(std::memcmp(bytes, value.data(), value.size()) == 0,
                       f->name + " does not hold the value");
            for (size_t i = value.size(); i < f->size; ++i)
                FUZZ_CHECK(bytes[i] == '\0', f->name + " keeps old bytes behind the value");
            FUZZ_CHECK(FormatProfileField(*p, *f) == value, f->name + " shows otherwise");
        }
        return;
    }
    const std::optional<uint32_t> want = ReferenceNumber(value, f->kind == FieldKind::Signed);
    FUZZ_CHECK(ok == want.has_value(), f->name + " (" + KindName(f->kind) + "): \"" + Shown(value) +
                                           "\" was " + (ok ? "accepted" : "refused"));
    if (ok) {
        uint32_t word;
        std::memcpy(&word, bytes, sizeof word);
        FUZZ_CHECK(word == *want, f->name + ": \"" + Shown(value) + "\" stored " +
                                      std::to_string(word) + ", the rules say " +
                                      std::to_string(*want));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool tableChecked = (CheckTable(), true);
    (void)tableChecked;
    FuzzInput in(data, size);
    const uint8_t flags = in.byte();
    std::string_view rest;

    UserProfileStruct record;
    BuildDefaultProfile(&record, WindowPlacement{}); // as the tool starts, with no screen
    if (flags & 0x01) {
        const size_t cut = std::min<size_t>(in.byte(), in.size());
        const std::string_view fill = in.take(cut);
        rest = in.rest();
        if (!fill.empty())
            for (size_t i = 0; i < sizeof record; ++i)
                reinterpret_cast<char *>(&record)[i] = fill[i % fill.size()];
    }
    if (!(flags & 0x01))
        rest = in.rest();
    CheckShowAndSetBack(record);
    while (!rest.empty()) {
        const size_t lf = rest.find('\n');
        Assign(&record, rest.substr(0, lf));
        rest = lf == std::string_view::npos ? std::string_view() : rest.substr(lf + 1);
    }
    CheckShowAndSetBack(record);
    return 0;
}
