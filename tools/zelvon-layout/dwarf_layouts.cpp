// Reads structure layouts from DWARF through libdwfl and libdw: an index of the tags first,
// then each structure's tree of types when the listing asks for it.
#include "tools/zelvon-layout/dwarf_layouts.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <dwarf.h>
#include <elfutils/libdw.h>
#include <elfutils/libdwfl.h>
#include <fcntl.h>
#include <gelf.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace {

// Chains of typedefs and qualifiers, and types nested in types, deeper than any compiler
// writes: past these the input is taken to loop.
constexpr int kPeelMax = 64;
// Counts nested members and array elements, not typedefs. Beyond it Convert answers with the void
// type, so the outer layout is still produced.
constexpr int kTypeDepthMax = 256;
// Namespaces nested deeper are passed over without an error, and their types stay out of the
// index.
constexpr int kNamespaceDepthMax = 16;

// The argument -1 asks for the latest error, so this has to be called before another library call
// can replace it.
std::string DwflError() {
    const char *m = dwfl_errmsg(-1);
    return m && *m ? m : "unknown error";
}

std::string DwarfError() {
    const char *m = dwarf_errmsg(-1);
    return m && *m ? m : "unknown error";
}

// When the attribute is missing, `value` keeps what the caller put there; BaseType relies on that
// for its starting encoding of 0.
bool Udata(Dwarf_Die *die, unsigned name, Dwarf_Word *value) {
    Dwarf_Attribute a;
    return dwarf_attr(die, name, &a) && dwarf_formudata(&a, value) == 0;
}

bool Sdata(Dwarf_Die *die, unsigned name, Dwarf_Sword *value) {
    Dwarf_Attribute a;
    return dwarf_attr(die, name, &a) && dwarf_formsdata(&a, value) == 0;
}

// The attribute is read into a variable of its own first, so `result` may be the same object as
// `die`; the loops that peel typedefs step forward that way.
bool RefDie(Dwarf_Die *die, unsigned name, Dwarf_Die *result) {
    Dwarf_Attribute a;
    return dwarf_attr(die, name, &a) && dwarf_formref_die(&a, result);
}

bool IsAggregateTag(int tag) {
    return tag == DW_TAG_structure_type || tag == DW_TAG_union_type || tag == DW_TAG_class_type;
}

bool IsDeclaration(Dwarf_Die *die) {
    return dwarf_hasattr(die, DW_AT_declaration);
}

// Typedefs and qualifiers, which change nothing about a value's bytes.
bool IsTransparent(int tag) {
    switch (tag) {
    case DW_TAG_typedef:
    case DW_TAG_const_type:
    case DW_TAG_volatile_type:
    case DW_TAG_restrict_type:
    case DW_TAG_atomic_type:
    case DW_TAG_immutable_type:
    case DW_TAG_packed_type:
    case DW_TAG_shared_type: return true;
    default: return false;
    }
}

// The next sibling, as dwarf_siblingof; a sibling link that points back would walk in
// circles, so it ends the walk as an error.
int NextSibling(Dwarf_Die *die) {
    // Read before the call, which overwrites `die` with its sibling. The result is 0 for a sibling
    // found, 1 at the end of the list and negative for an error.
    const Dwarf_Off at = dwarf_dieoffset(die);
    const int r = dwarf_siblingof(die, die);
    return r == 0 && dwarf_dieoffset(die) <= at ? -1 : r;
}

// A member's offset, written either as a constant or, by old producers, as a one-step
// location expression.
bool MemberLocation(Dwarf_Die *die, Dwarf_Word *offset) {
    Dwarf_Attribute a;
    if (!dwarf_attr(die, DW_AT_data_member_location, &a)) {
        *offset = 0; // union members, and members of DWARF 5 bit-fields
        return true;
    }
    if (dwarf_formudata(&a, offset) == 0)
        return true;
    // The old form is a small expression applied to the structure's address; a single "plus 8"
    // means offset 8. Longer expressions compute the place at run time and are refused, and Member
    // then leaves the member out.
    Dwarf_Op *ops;
    size_t n;
    if (dwarf_getlocation(&a, &ops, &n) != 0 || n != 1)
        return false;
    if (ops[0].atom != DW_OP_plus_uconst && ops[0].atom != DW_OP_constu)
        return false;
    *offset = ops[0].number;
    return true;
}

} // namespace

// Holds the open debug information and what has been read from it. Load fills `index` and `tags`
// once; Table then converts a structure on its first request, and Convert works down through its
// members, noting each type in `memo`. The dies and the names used as keys point into data that
// belongs to `dwfl`, so they are valid only as long as it is open.
struct DwarfLayouts::Impl {
    Dwfl *dwfl = nullptr;
    std::string image; // the file's bytes, when read from memory
    // The keys are views of names held by libdw, not copies; `tags` has the copies that are handed
    // out.
    std::unordered_map<std::string_view, Dwarf_Die> index;
    std::vector<std::string> tags;
    size_t unlistable = 0;
    // Keyed by the address of the type's entry in the debug data, so a type reached by many paths
    // is converted once and shared.
    std::unordered_map<const void *, LayoutType *> memo;
    // Also remembers a null result for an indexed tag that gave no structure or union.
    std::unordered_map<std::string, const LayoutType *> tables;
    // A deque, because adding at its end leaves the existing elements where they are: `memo`,
    // fields and callers hold pointers to them, which a growing vector would invalidate.
    std::deque<LayoutType> types;
    LayoutType voidType;

    // Runs before the members are destroyed, so `image` is still there while libdwfl lets go of
    // the bytes it reads from it.
    ~Impl() {
        if (dwfl)
            dwfl_end(dwfl);
    }

    bool Load(std::string *error) {
        std::vector<Dwfl_Module *> modules;
        // The library takes a plain function pointer, so the lambda captures nothing and gets the
        // vector through the user argument.
        auto collect = [](Dwfl_Module *m, void **, const char *, Dwarf_Addr, void *arg) {
            static_cast<std::vector<Dwfl_Module *> *>(arg)->push_back(m);
            return int(DWARF_CB_OK);
        };
        if (dwfl_getmodules(dwfl, collect, &modules, 0) != 0) {
            *error = "cannot list its modules: " + DwflError();
            return false;
        }
        size_t withDwarf = 0;
        std::string lastError;
        for (Dwfl_Module *m : modules) {
            Dwarf_Addr bias;
            Elf *elf = dwfl_module_getelf(m, &bias);
            // One unreadable module does not fail the whole file; its error is kept in case no
            // module has debug information.
            if (!elf) {
                lastError = DwflError();
                continue;
            }
            // Needed again after CheckKind, which accepts an archive without looking at its
            // members; here each member is a module of its own.
            const char *ident = elf_getident(elf, nullptr);
            if (ident && ident[EI_DATA] == ELFDATA2MSB) {
                *error = "is a big-endian file; the layouts are read as little-endian values";
                return false;
            }
            Dwarf *dw = dwfl_module_getdwarf(m, &bias);
            if (!dw) {
                lastError = DwflError();
                continue;
            }
            ++withDwarf;
            if (!IndexUnits(dw, error))
                return false;
        }
        // The hint about -g is for a file that simply has no debug information. If the last error
        // says something else, such as a damaged section, that text is shown instead.
        if (withDwarf == 0) {
            *error = "has no DWARF debug information (build it with -g)";
            if (!lastError.empty() && lastError.find("No DWARF") == std::string::npos &&
                lastError.find("no DWARF") == std::string::npos)
                *error = "has no readable DWARF debug information: " + lastError;
            return false;
        }
        tags.reserve(index.size());
        for (const auto &[tag, die] : index)
            tags.emplace_back(tag);
        // The index is a hash map with no useful order, so the names are sorted to list the same
        // way each time.
        std::sort(tags.begin(), tags.end());
        return true;
    }

    // Goes through the units one by one, type units included; `cu` is both the place to continue
    // from and the place reached. The library answers 1 after the last unit and a negative value
    // for damage, which fails the whole load.
    bool IndexUnits(Dwarf *dw, std::string *error) {
        Dwarf_CU *cu = nullptr;
        for (;;) {
            uint8_t unitType = 0;
            Dwarf_Die cuDie, subDie;
            const int r = dwarf_get_units(dw, cu, &cu, nullptr, &unitType, &cuDie, &subDie);
            if (r == 1)
                return true;
            if (r != 0) {
                *error = "has damaged debug information: " + DwarfError();
                return false;
            }
            Dwarf_Die *top = &cuDie;
            // A skeleton unit only points to a split file that has the types. When that file is
            // not found the unit is skipped without an error, so its types are absent from the
            // index.
            if (unitType == DW_UT_skeleton)
                top = dwarf_tag(&subDie) ? &subDie : nullptr; // the split half may be absent
            if (top && !IndexChildren(top, 0, error))
                return false;
        }
    }

    // Looks at the top level of a unit and inside namespaces. Types declared inside a structure or
    // a function are not indexed, though Convert still reaches them through members.
    bool IndexChildren(Dwarf_Die *parent, int depth, std::string *error) {
        Dwarf_Die die;
        int r = dwarf_child(parent, &die);
        while (r == 0) {
            const int tag = dwarf_tag(&die);
            if (IsAggregateTag(tag)) {
                Note(dwarf_diename(&die), die);
            } else if (tag == DW_TAG_typedef) {
                // For `typedef struct { int x; } Point;` the structure has no name, so the
                // typedef's entry is indexed as Point, and Convert later takes the name from it. A
                // typedef of a named structure is not indexed: its tag is already there.
                Dwarf_Die target;
                if (RefDie(&die, DW_AT_type, &target) && IsAggregateTag(dwarf_tag(&target)) &&
                    !dwarf_diename(&target) && !IsDeclaration(&target))
                    Note(dwarf_diename(&die), die);
            } else if (tag == DW_TAG_namespace && depth < kNamespaceDepthMax) {
                if (!IndexChildren(&die, depth + 1, error))
                    return false;
            }
            r = NextSibling(&die);
        }
        if (r < 0) {
            *error = "has damaged debug information: " + DwarfError();
            return false;
        }
        return true;
    }

    // Entries without a name and bare declarations are dropped uncounted. The cast is needed
    // because libdw takes a non-const pointer, though the test only reads.
    void Note(const char *name, const Dwarf_Die &die) {
        if (!name || IsDeclaration(const_cast<Dwarf_Die *>(&die)))
            return;
        const std::string_view tag(name);
        // A tag can be listed if it has 1 to 63 printable ASCII characters with no space and no
        // '|'. `Pair<int, char>` fails for its space. The count grows with each occurrence, so one
        // such name defined in three units adds three.
        bool listable = !tag.empty() && tag.size() <= 63;
        for (char c : tag)
            listable = listable && c > ' ' && c < 0x7F && c != '|';
        if (!listable) {
            ++unlistable;
            return;
        }
        // The first definition of a tag wins. Names carry no namespace, so structures of the same
        // name in two namespaces share one entry, the one met first.
        index.try_emplace(tag, die);
    }

    // An unknown tag gives null and is not remembered; a known one is converted once and answered
    // from `tables` afterwards.
    const LayoutType *Table(const std::string &tag) {
        if (auto t = tables.find(tag); t != tables.end())
            return t->second;
        const auto at = index.find(tag);
        if (at == index.end())
            return nullptr;
        Dwarf_Die die = at->second;
        const LayoutType *type = Convert(die, 0);
        if (type->kind != TypeKind::Struct && type->kind != TypeKind::Union)
            type = nullptr;
        tables.emplace(tag, type);
        return type;
    }

    LayoutType *NewType(Dwarf_Die *die, TypeKind kind) {
        LayoutType &t = types.emplace_back();
        t.kind = kind;
        // Entered before the caller fills in the contents. If damaged data makes a type contain
        // itself, the inner visit finds this unfinished entry and stops, where it would otherwise
        // recurse without end.
        memo.emplace(die->addr, &t);
        return &t;
    }

    // A missing size reads as 0, so callers cannot tell it from a stated size of 0.
    uint64_t ByteSize(Dwarf_Die *die) {
        Dwarf_Word size = 0;
        return Udata(die, DW_AT_byte_size, &size) ? size : 0;
    }

    // Strips typedefs and qualifiers, follows a declaration to its definition, and then either
    // finds the type in `memo` or builds it by its tag. The result is never null: void, loops and
    // excessive depth all give voidType.
    const LayoutType *Convert(Dwarf_Die die, int depth) {
        std::string_view typedefName;
        for (int peeled = 0; IsTransparent(dwarf_tag(&die)); ++peeled) {
            if (peeled == kPeelMax)
                return &voidType;
            // Each typedef passed replaces the name before it. With `typedef struct { ... } A;
            // typedef A B;` a member of type B passes B, then A, and the structure is called A.
            if (dwarf_tag(&die) == DW_TAG_typedef) // the one nearest the type names it
                if (const char *n = dwarf_diename(&die))
                    typedefName = n;
            if (!RefDie(&die, DW_AT_type, &die))
                return &voidType; // a typedef of void
        }
        // A declaration that a type unit completes.
        Dwarf_Die complete;
        if (IsDeclaration(&die) && RefDie(&die, DW_AT_signature, &complete))
            die = complete;
        // Looked up after the peeling, so `const T`, `T` and a typedef of T share one entry. It
        // also comes before the depth test, so a type already known is returned at any depth.
        if (auto m = memo.find(die.addr); m != memo.end()) {
            LayoutType *t = m->second;
            if (t->name.empty() && !typedefName.empty() &&
                (t->kind == TypeKind::Struct || t->kind == TypeKind::Union))
                t->name = typedefName; // `typedef struct { ... } name;` met again by its name
            return t;
        }
        if (depth > kTypeDepthMax)
            return &voidType;
        const int tag = dwarf_tag(&die);
        switch (tag) {
        case DW_TAG_base_type: return BaseType(&die);
        case DW_TAG_pointer_type:
        case DW_TAG_reference_type:
        case DW_TAG_rvalue_reference_type: {
            LayoutType *t = NewType(&die, TypeKind::Pointer);
            t->size = ByteSize(&die);
            // A pointer entry may omit its size; the address size of its unit is used then.
            if (t->size == 0) {
                Dwarf_Die cu;
                uint8_t addressSize = 0;
                if (dwarf_diecu(&die, &cu, &addressSize, nullptr))
                    t->size = addressSize;
            }
            t->pointee = PointeeTag(&die);
            return t;
        }
        case DW_TAG_enumeration_type: return Enumeration(&die);
        case DW_TAG_structure_type:
        case DW_TAG_class_type:
        case DW_TAG_union_type: return Aggregate(&die, tag, typedefName, depth);
        case DW_TAG_array_type: return Array(&die, depth);
        // Function types and other tags without a case here keep their size, so that a member of
        // such a type still has a known extent.
        default: {
            LayoutType *t = NewType(&die, TypeKind::Other);
            t->size = ByteSize(&die);
            return t;
        }
        }
    }

    // The tag of the structure or union a pointer points to, found without laying the target
    // out: a kernel's pointers reach nearly every type it has. An anonymous one is known by
    // the typedef nearest to it, as the index knows it.
    std::string PointeeTag(Dwarf_Die *pointer) {
        Dwarf_Die target;
        if (!RefDie(pointer, DW_AT_type, &target))
            return {};
        std::string_view typedefName;
        for (int peeled = 0; IsTransparent(dwarf_tag(&target)); ++peeled) {
            if (peeled == kPeelMax)
                return {};
            if (dwarf_tag(&target) == DW_TAG_typedef)
                if (const char *n = dwarf_diename(&target))
                    typedefName = n;
            if (!RefDie(&target, DW_AT_type, &target))
                return {};
        }
        Dwarf_Die complete;
        if (IsDeclaration(&target) && RefDie(&target, DW_AT_signature, &complete))
            target = complete;
        if (!IsAggregateTag(dwarf_tag(&target)))
            return {};
        const char *name = dwarf_diename(&target);
        // The structure's own name comes before the typedef's: for `typedef struct node { ... }
        // Node;` a `Node *` gives "node". A pointer to something other than a structure or union
        // gives an empty string.
        return name ? std::string(name) : std::string(typedefName);
    }

    const LayoutType *BaseType(Dwarf_Die *die) {
        Dwarf_Word encoding = 0;
        Udata(die, DW_AT_encoding, &encoding);
        LayoutType *t = NewType(die, TypeKind::Other);
        t->size = ByteSize(die);
        switch (encoding) {
        case DW_ATE_signed:
            t->kind = TypeKind::Int;
            t->isSigned = true;
            break;
        case DW_ATE_unsigned: t->kind = TypeKind::Int; break;
        case DW_ATE_signed_char:
        case DW_ATE_unsigned_char:
        case DW_ATE_UTF:
            // Only a one-byte character is shown as one; a char32_t of 4 bytes becomes an unsigned
            // integer of that size.
            t->kind = t->size == 1 ? TypeKind::Char : TypeKind::Int;
            t->isSigned = encoding == DW_ATE_signed_char;
            break;
        case DW_ATE_boolean: t->kind = TypeKind::Bool; break;
        case DW_ATE_float: t->kind = TypeKind::Float; break;
        // A missing or unknown encoding leaves the kind Other with its size.
        default: break;
        }
        return t;
    }

    const LayoutType *Enumeration(Dwarf_Die *die) {
        LayoutType *t = NewType(die, TypeKind::Enum);
        t->size = ByteSize(die);
        Dwarf_Die under;
        Dwarf_Word encoding;
        // With a stated underlying type, as compilers write for `enum E : int8_t`, its encoding
        // decides the sign and the values are not looked at.
        if (RefDie(die, DW_AT_type, &under)) {
            for (int i = 0; i < kPeelMax && IsTransparent(dwarf_tag(&under)); ++i)
                if (!RefDie(&under, DW_AT_type, &under))
                    break;
            t->isSigned = Udata(&under, DW_AT_encoding, &encoding) &&
                          (encoding == DW_ATE_signed || encoding == DW_ATE_signed_char);
            return t;
        }
        // Without a stated underlying type an enumeration is signed when a value is negative.
        Dwarf_Die e;
        for (int r = dwarf_child(die, &e); r == 0; r = NextSibling(&e)) {
            Dwarf_Attribute a;
            Dwarf_Sword v;
            // Only the sdata form says that a value is signed. The fixed-size forms do not: the
            // byte 0xFF could be 255 or -1, so it is not taken as negative.
            if (dwarf_tag(&e) == DW_TAG_enumerator && dwarf_attr(&e, DW_AT_const_value, &a) &&
                dwarf_whatform(&a) == DW_FORM_sdata && dwarf_formsdata(&a, &v) == 0 && v < 0)
                t->isSigned = true;
        }
        return t;
    }

    const LayoutType *Aggregate(Dwarf_Die *die, int tag, std::string_view typedefName, int depth) {
        if (IsDeclaration(die))
            return NewType(die, TypeKind::Other); // incomplete: no layout to show
        // The type is in `memo` before its members are read, and they are added in the order of
        // the debug data.
        LayoutType *t = NewType(die, tag == DW_TAG_union_type ? TypeKind::Union : TypeKind::Struct);
        t->size = ByteSize(die);
        const char *name = dwarf_diename(die);
        t->name = name ? name : std::string(typedefName);
        Dwarf_Die m;
        int r = dwarf_child(die, &m);
        while (r == 0) {
            const int mtag = dwarf_tag(&m);
            // Static data members can appear as members marked as declarations; they take no room
            // in the structure and are skipped. An error in the list ends it, and the fields read
            // so far stay.
            if ((mtag == DW_TAG_member || mtag == DW_TAG_inheritance) && !IsDeclaration(&m))
                Member(&m, mtag == DW_TAG_inheritance, t, depth);
            r = NextSibling(&m);
        }
        return t;
    }

    void Member(Dwarf_Die *m, bool isBase, LayoutType *owner, int depth) {
        Dwarf_Die typeDie;
        if (!RefDie(m, DW_AT_type, &typeDie))
            return;
        LayoutField f;
        const char *name = dwarf_diename(m);
        f.name = name && !isBase ? name : "";
        f.isBase = isBase;
        Dwarf_Word location = 0;
        if (!MemberLocation(m, &location))
            return; // a virtual base, found only at run time
        // This can create many more types while `owner` is being filled; the deque keeps that
        // pointer good.
        f.type = Convert(typeDie, depth + 1);
        f.offset = location;
        Dwarf_Word bitSize = 0;
        if (Udata(m, DW_AT_bit_size, &bitSize) && bitSize > 0) {
            f.isBitField = true;
            // A width over 64 bits is stored as 0, while the field remains marked as a bit-field.
            f.bitWidth = bitSize > 64 ? 0 : uint32_t(bitSize);
            Dwarf_Word dataBit = 0;
            Dwarf_Sword msbBit = 0;
            // This form counts from the start of the structure: bit 35 gives byte offset 4, and
            // the field begins at bit 3 of that byte.
            if (Udata(m, DW_AT_data_bit_offset, &dataBit)) {
                f.bitOffset = dataBit;
            } else if (Sdata(m, DW_AT_bit_offset, &msbBit)) {
                // Older DWARF counts from the most significant bit of a storage unit of the
                // member's byte size; on a little-endian machine that unit's bit 0 is the
                // lowest bit of its first byte.
                Dwarf_Word unit = 0;
                if (!Udata(m, DW_AT_byte_size, &unit))
                    unit = f.type->size;
                // With location 4, a unit of 4 bytes, bit offset 27 and width 3 this is 32 + 32 -
                // 27 - 3 = 34, which is bit 2 of byte 4. The sum is made in 128 bits because
                // damaged input can hold values whose product by 8 exceeds 64.
                const __int128 bit =
                    __int128(location) * 8 + __int128(unit) * 8 - msbBit - __int128(bitSize);
                if (bit < 0 || bit > INT64_MAX)
                    return;
                f.bitOffset = uint64_t(bit);
            } else {
                // With no bit position given, the field starts at the first bit of its location.
                f.bitOffset = location * 8;
            }
            // The offset becomes the byte that holds the field's first bit, not the start of its
            // storage unit: bit 42 gives byte 5 even when the unit begins at byte 4.
            f.offset = f.bitOffset / 8;
        }
        owner->fields.push_back(std::move(f));
    }

    const LayoutType *Array(Dwarf_Die *die, int depth) {
        // Made before the element is converted, so looping input can hand this same array back as
        // its own element; that case is turned into void below.
        LayoutType *t = NewType(die, TypeKind::Array);
        Dwarf_Die elementDie;
        const LayoutType *element =
            RefDie(die, DW_AT_type, &elementDie) ? Convert(elementDie, depth + 1) : &voidType;
        Dwarf_Die s;
        // Each subrange is one dimension, outermost first: `int a[2][3]` has two and gives {2, 3}.
        // A dimension indexed by an enumeration has no count here and is taken as unknown.
        for (int r = dwarf_child(die, &s); r == 0; r = NextSibling(&s)) {
            if (dwarf_tag(&s) != DW_TAG_subrange_type) {
                if (dwarf_tag(&s) == DW_TAG_enumeration_type)
                    t->dims.push_back(LayoutType::kNoBound);
                continue;
            }
            t->dims.push_back(Dimension(&s));
            if (t->dims.size() > 64)
                break;
        }
        if (t->dims.empty())
            t->dims.push_back(LayoutType::kNoBound);
        // An array of arrays made through a typedef is flattened: `typedef int Row[3]; Row a[2];`
        // gives the dimensions {2, 3} and the element int. The inner array may still be unfinished
        // in looping input and then has no element yet.
        if (element->kind == TypeKind::Array && element != t) {
            t->dims.insert(t->dims.end(), element->dims.begin(), element->dims.end());
            element = element->element ? element->element : &voidType;
        } else if (element == t) {
            element = &voidType;
        }
        t->element = element;
        uint64_t size = element->size;
        // For {2, 3} of 4-byte integers the size is 24. An unknown bound or an overflow makes it
        // 0, and the later factors keep it 0.
        for (int64_t d : t->dims)
            if (d == LayoutType::kNoBound || __builtin_mul_overflow(size, uint64_t(d), &size))
                size = 0;
        t->size = size;
        return t;
    }

    int64_t Dimension(Dwarf_Die *s) {
        Dwarf_Attribute a;
        Dwarf_Word count;
        // A count takes precedence over an upper bound. One that is not a constant, as for an
        // array sized at run time, or is too large for the signed result, is reported as no bound.
        if (dwarf_attr(s, DW_AT_count, &a))
            return dwarf_formudata(&a, &count) == 0 && count <= INT64_MAX ? int64_t(count)
                                                                          : LayoutType::kNoBound;
        if (!dwarf_attr(s, DW_AT_upper_bound, &a))
            return LayoutType::kNoBound;
        Dwarf_Sword upper = 0, lower = 0;
        Dwarf_Word uupper = 0;
        const unsigned form = dwarf_whatform(&a);
        // These forms carry their sign, so a bound of -1 is read directly as -1; the other forms
        // are read as unsigned and need the test below.
        if (form == DW_FORM_sdata || form == DW_FORM_implicit_const) {
            if (dwarf_formsdata(&a, &upper) != 0)
                return LayoutType::kNoBound;
        } else if (dwarf_formudata(&a, &uupper) == 0) {
            // Some producers write the bound -1 of an array of no elements as all ones of a
            // 4- or 8-byte form; in the narrower forms that is a real bound (char b[256]).
            const bool minusOne = (form == DW_FORM_data4 && uupper == 0xFFFFFFFFu) ||
                                  (form == DW_FORM_data8 && uupper == ~Dwarf_Word(0));
            if (minusOne)
                upper = -1;
            else if (uupper > INT64_MAX / 2)
                return LayoutType::kNoBound;
            else
                upper = Dwarf_Sword(uupper);
        } else {
            return LayoutType::kNoBound; // a bound known only at run time
        }
        Sdata(s, DW_AT_lower_bound, &lower);
        if (lower < -(INT64_MAX / 4) || lower > INT64_MAX / 4 || upper < -(INT64_MAX / 4))
            return LayoutType::kNoBound;
        // Both bounds are inclusive: 0 to 255 is 256 elements, and an upper bound of -1 gives
        // none.
        const int64_t n = upper - lower + 1;
        return n < 0 ? 0 : n;
    }
};

DwarfLayouts::DwarfLayouts(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because deleting Impl through its unique_ptr needs the complete type.
DwarfLayouts::~DwarfLayouts() = default;

namespace {

// Only the file itself and its separate debug file, found by build-id or debug link on
// this machine; nothing is fetched from a network server.
char *g_debuginfoPath = nullptr;
// Must outlive each Dwfl: dwfl_begin keeps the pointer and does not copy the table.
const Dwfl_Callbacks kCallbacks = {
    .find_elf = dwfl_build_id_find_elf,
    .find_debuginfo = dwfl_standard_find_debuginfo,
    .section_address = dwfl_offline_section_address,
    .debuginfo_path = &g_debuginfoPath,
};

// What the file is, for a message that says more than libelf's.
bool CheckKind(Elf *elf, uint64_t fileSize, std::string *error) {
    // A null `elf` counts as no ELF file, so callers pass on a failed open without a test of their
    // own.
    const Elf_Kind kind = elf ? elf_kind(elf) : ELF_K_NONE;
    // An archive is accepted as it is; the checks below would apply to a single object.
    if (kind == ELF_K_AR)
        return true;
    if (kind != ELF_K_ELF) {
        *error = "is not an ELF file";
        return false;
    }
    const char *ident = elf_getident(elf, nullptr);
    if (ident && ident[EI_DATA] == ELFDATA2MSB) {
        *error = "is a big-endian file; the layouts are read as little-endian values";
        return false;
    }
    // A file cut short would otherwise read as one without debug information.
    auto past = [fileSize](uint64_t offset, uint64_t size) {
        // A sum that wraps around counts as past the end, so a huge offset cannot look small.
        uint64_t end;
        return __builtin_add_overflow(offset, size, &end) || end > fileSize;
    };
    GElf_Ehdr ehdr;
    // The section header table must fit too: at offset 1000 with 10 headers of 64 bytes the file
    // needs at least 1640 bytes. A header that cannot be read also counts as cut.
    bool cut =
        !gelf_getehdr(elf, &ehdr) || past(ehdr.e_shoff, uint64_t(ehdr.e_shnum) * ehdr.e_shentsize);
    for (Elf_Scn *scn = cut ? nullptr : elf_nextscn(elf, nullptr); scn;
         scn = elf_nextscn(elf, scn)) {
        GElf_Shdr shdr;
        // A NOBITS section such as .bss has a size but no bytes in the file, so its extent is not
        // tested.
        cut = cut || !gelf_getshdr(scn, &shdr) ||
              (shdr.sh_type != SHT_NOBITS && past(shdr.sh_offset, shdr.sh_size));
    }
    if (cut) {
        *error = "is cut short: its sections run past the end of the file";
        return false;
    }
    // An object compiled with -fdebug-types-section keeps each type unit in a section of its
    // own, and libdw reads only one of them: the types of the others would be missing.
    size_t names = 0, typeSections = 0;
    if (elf_getshdrstrndx(elf, &names) == 0) {
        for (Elf_Scn *scn = elf_nextscn(elf, nullptr); scn; scn = elf_nextscn(elf, scn)) {
            GElf_Shdr shdr;
            const char *name =
                gelf_getshdr(scn, &shdr) ? elf_strptr(elf, names, shdr.sh_name) : nullptr;
            // One such section can be read; only a second one makes the check below refuse the
            // file.
            typeSections += name && std::strcmp(name, ".debug_types") == 0;
        }
    }
    if (typeSections > 1) {
        *error = "keeps its types in many .debug_types sections (-fdebug-types-section), "
                 "which cannot be read from an object; use the linked file";
        return false;
    }
    return true;
}

} // namespace

// Examines the file through a descriptor of its own first, for clear messages, and then lets
// libdwfl open the path again. On failure it returns null with `error` set to a phrase that can
// follow the file's name.
std::unique_ptr<DwarfLayouts> DwarfLayouts::Open(const std::string &path, std::string *error) {
    // libelf wants its version agreed before the other calls.
    elf_version(EV_CURRENT);
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = std::string("cannot be opened: ") + std::strerror(errno);
        return nullptr;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *error = S_ISDIR(st.st_mode) ? "is a directory" : "is not a regular file";
        close(fd);
        return nullptr;
    }
    Elf *elf = elf_begin(fd, ELF_C_READ_MMAP, nullptr);
    const bool ok = CheckKind(elf, uint64_t(st.st_size), error);
    if (elf)
        elf_end(elf);
    close(fd);
    if (!ok)
        return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->dwfl = dwfl_begin(&kCallbacks);
    if (!impl->dwfl) {
        *error = "cannot be read: " + DwflError();
        return nullptr;
    }
    dwfl_report_begin(impl->dwfl);
    // Without a slash the search gives npos, and adding 1 wraps to 0, so the whole path is the
    // name.
    const std::string name = path.substr(path.find_last_of('/') + 1);
    // The -1 makes the library open the file itself. Modules are reported between the begin and
    // end calls, and are ready for use after the latter.
    Dwfl_Module *m = dwfl_report_offline(impl->dwfl, name.c_str(), path.c_str(), -1);
    if (dwfl_report_end(impl->dwfl, nullptr, nullptr) != 0 || !m) {
        *error = "cannot be read: " + DwflError();
        return nullptr;
    }
    // On a failure here Impl's destructor ends the Dwfl session.
    if (!impl->Load(error))
        return nullptr;
    return std::unique_ptr<DwarfLayouts>(new DwarfLayouts(std::move(impl)));
}

std::unique_ptr<DwarfLayouts> DwarfLayouts::OpenImage(std::string_view image, std::string *error) {
    elf_version(EV_CURRENT);
    auto impl = std::make_unique<Impl>();
    // Copied so that the caller may release its bytes. The copy lives in the heap-allocated Impl
    // and stays in place when the owning pointer is moved, which matters because libdwfl reads
    // from that address later.
    impl->image.assign(image);
    Elf *elf = elf_memory(impl->image.data(), impl->image.size());
    const bool ok = CheckKind(elf, impl->image.size(), error);
    if (elf)
        elf_end(elf);
    if (!ok)
        return nullptr;
    impl->dwfl = dwfl_begin(&kCallbacks);
    if (!impl->dwfl) {
        *error = "cannot be read: " + DwflError();
        return nullptr;
    }
    dwfl_report_begin(impl->dwfl);
    Dwfl_Module *m = dwfl_report_offline_memory(impl->dwfl, "image", "image", impl->image.data(),
                                                impl->image.size());
    if (dwfl_report_end(impl->dwfl, nullptr, nullptr) != 0 || !m) {
        *error = "cannot be read: " + DwflError();
        return nullptr;
    }
    if (!impl->Load(error))
        return nullptr;
    return std::unique_ptr<DwarfLayouts>(new DwarfLayouts(std::move(impl)));
}

const std::vector<std::string> &DwarfLayouts::Tags() const {
    return impl_->tags;
}

// Not const, since a first request fills the caches. The pointer belongs to this object and ends
// with it; it is null for a tag that is not in the index.
const LayoutType *DwarfLayouts::Find(const std::string &tag) {
    return impl_->Table(tag);
}

size_t DwarfLayouts::UnlistableTags() const {
    return impl_->unlistable;
}
