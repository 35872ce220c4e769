// The structure layout model: symbol, type, structure and member records filed in three hash
// tables of 211 buckets, which the declaration parser and the listing reader fill and the
// dump formatter and the struct list read.
#pragma once

#include <atomic>
#include <cstdint>
#include <shared_mutex>
#include <vector>

// Record kinds; a record's ord selects the table it is filed in.
enum : int32_t { ORD_SYMBOL = 12, ORD_STRUCT = 20, ORD_TYPE = 30, ORD_MEMBER = 40 };

// Flags of a SymbolEntry.
enum : uint32_t {
    SYM_KEYWORD = 0x01,        // the lexer returns the word as a keyword token
    SYM_NAME = 0x02,           // every name the lexer added
    SYM_BASICTYPE = 0x04,      // a TypeEntry of the same name exists
    SYM_MODIFIER = 0x08,       // far, near and the words the lexer skips
    SYM_AGGREGATE = 0x10,      // struct, union, enum
    SYM_TYPEDEFKW = 0x20,      // typedef
    SYM_LINKAGE = 0x40,        // calling-convention and segment keywords
    SYM_SKIP = 0x80,           // dropped by the lexer as if it were blank
    SYM_TYPEDEFNAME = 0x100,   // declared by typedef; size holds its size
    SYM_STRUCTTAG = 0x200,     // a structure tag
    SYM_UNIONENUM = 0x80000000 // union, enum
};

constexpr uint32_t HASH_BUCKETS = 211;
// Names in the listing reader's structures, and the typedef type text, are cut to this.
constexpr size_t LAYOUT_NAME_MAX = 63;

// Every record begins with the two link words and its kind, like a StringQueue node.
struct LayoutNode {
    LayoutNode *prev = nullptr;
    LayoutNode *next = nullptr;
    int32_t ord = 0;
};

// A bucket or a member list: head, tail, count and a lock that stays empty.
struct EntryList {
    LayoutNode *head = nullptr;
    LayoutNode *tail = nullptr;
    uint32_t count = 0;
    void *lock = nullptr;
};

struct StructEntry;

struct SymbolEntry : LayoutNode {
    char *name = nullptr;    // owned
    int32_t tokenNumber = 0; // the keyword's token number, 2 for every other name
    uint32_t flags = 0;
    int32_t size = 0; // a typedef name's size
};

struct TypeEntry : LayoutNode {
    char *name = nullptr;             // owned
    char *typeText = nullptr;         // owned; none for the basic types
    int32_t size = 0;                 // -1 where no size was determined
    int32_t tokenNumber = 0;          // a basic type's keyword token number
    StructEntry *structure = nullptr; // borrowed: the structure a typedef name stands for
};

struct StructEntry : LayoutNode {
    char *name = nullptr; // the tag, owned
    int32_t size = -1;    // -1 while the tag is only declared
    EntryList members;    // MemberEntry records in declaration order, owned
    // Listing structures: some member line carried the extra fields after its name (a listing
    // written from debug information), so the dump shows 64-bit addresses.
    bool extras = false;
};

// What the extra fields of a listing member line say (kind=KIND), when it has them. A member
// of a parsed structure says VALUE_PTR for a pointer to a structure and VALUE_STRUCT for a
// nested structure, with typeTag, and nothing else.
enum : uint8_t {
    VALUE_NONE = 0, // no extra fields: the member prints as the listing layout always did
    VALUE_INT,
    VALUE_BOOL,
    VALUE_CHAR,
    VALUE_ENUM,
    VALUE_FLOAT,
    VALUE_PTR,
    VALUE_STRUCT,
    VALUE_UNION,
    VALUE_OTHER,
};
// Flags of the extra fields.
enum : uint8_t {
    VALUE_SIGNED = 0x01, // "signed"
    VALUE_ARRAY = 0x02,  // "elem=" and "count=": arrayElem and arrayCount hold them
    VALUE_BITS = 0x04,   // "bits=SHIFT:WIDTH": bitShift and bitWidth hold them
    VALUE_BAD = 0x08,    // a field that contradicts the member's length: name only
};

struct MemberEntry : LayoutNode {
    SymbolEntry *symbol = nullptr; // parsed structures: the member's name (borrowed)
    char *nameText = nullptr;      // listing structures: the name as listed (owned)
    int32_t elementSize = 0;
    int32_t offset = 0; // listing structures only
    int32_t count = 0;  // parsed structures only: 1 or the array dimension
    // Listing members with extra fields (VALUE_NONE without them).
    uint8_t valueKind = VALUE_NONE;
    uint8_t valueFlags = 0;
    uint8_t bitShift = 0;
    uint8_t bitWidth = 0;
    int32_t arrayElem = 0;
    int32_t arrayCount = 0;
    // The tag of the structure or union the member is (VALUE_STRUCT, VALUE_UNION) or points to
    // (VALUE_PTR), when the layout names one; an arena text, or a structure's own name.
    const char *typeTag = nullptr;
};

// One table: the 211 buckets that define it, and a by-name index of the first entry filed
// under each name. The index answers exactly what a walk of the name's bucket from its head
// answers (entries are only ever appended, and only hReset removes them), without walking
// chains that grow long in large header sets.
struct LayoutTable {
    struct Slot {
        uint64_t key = 0; // the name's hash, compared before the name itself
        LayoutNode *entry = nullptr;
    };
    EntryList buckets[HASH_BUCKETS];
    // Open addressing over a power-of-two number of slots. A byte per slot (0: empty, else a
    // part of the key) lets a probe for an absent name stay in this small array.
    std::vector<uint8_t> tags;
    std::vector<Slot> index;
    size_t indexed = 0;
};

extern LayoutTable g_symbolTable;
extern LayoutTable g_typeTable;
extern LayoutTable g_structTable;

// The parser's input line counter: 1 after hReset, one more per line feed read. Written by the
// engine, read by the dialogs after a load has reported.
extern std::atomic<int32_t> g_lineCounter;

// Writers (the engine during a load) hold it exclusively. Readers on the user-interface thread
// only try for it, so they never wait for a load; the engine's own reads need no lock.
extern std::shared_mutex g_layoutLock;
// The struct list's current structure (written on the user-interface thread under a shared
// hold of the lock) and the structure of the running dump (engine). hReset clears both before
// it deletes, so neither can outlive a reload.
extern std::atomic<StructEntry *> g_currentStruct;
extern StructEntry *g_dumpStruct;

uint32_t hHash(const char *name);
// The index's key of a name (not its bucket), for callers that build the name byte by byte.
struct NameKey {
    uint64_t h = 1469598103934665603ull;
    void add(unsigned char c) { h = (h ^ c) * 1099511628211ull; }
    uint64_t value() const { return h ^ (h >> 29); }
};
uint64_t NameKeyOf(const char *name);
// Files the entry by its ord at the tail of its name's bucket; any other ord aborts the parse.
LayoutNode *hinsert(LayoutNode *entry);
SymbolEntry *hFindSymbol(const char *name);
// The same lookup and filing with the name's key already at hand.
SymbolEntry *hFindSymbol(const char *name, uint64_t key);
LayoutNode *hinsert(LayoutNode *entry, uint64_t key);
TypeEntry *hFindType(const char *name);
StructEntry *hFindStruct(const char *name);
// The same answers by walking the bucket from its head, for checking the index.
LayoutNode *hFindInBucket(const LayoutTable &table, const char *name);
void AppendMember(StructEntry *s, MemberEntry *m);
// Empties all 633 buckets, deleting every entry and what it owns, and sets the line counter
// to 1.
void hReset();

// New zero-filled records with copies of the given texts (typeText may be null), and copies
// of texts for them. They live until the next hReset; an allocation that fails aborts the
// running parse.
SymbolEntry *NewSymbolEntry(const char *name, int32_t tokenNumber, uint32_t flags);
TypeEntry *NewTypeEntry(const char *name, const char *typeText, int32_t size);
StructEntry *NewStructEntry(const char *name, int32_t size);
MemberEntry *NewMemberEntry();
char *LayoutText(const char *text);
const char *EntryName(const LayoutNode *entry);
// A member's name as the view and the formatter show it.
const char *MemberName(const MemberEntry *m);

// Ends the running parse (under the fault guard) with a text that is kept but never shown.
[[noreturn]] void LayoutAbort(const char *text);
const char *LastLayoutAbort();
void ClearLayoutAbort();
