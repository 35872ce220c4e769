// The three layout tables, their bucket function, filing, lookups and reset.
#include "structs/layout_model.h"

#include "core/byte_view.h"
#include "platform/os/fault_guard.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

// Files symbol, type and structure records by name and finds them again. A record is taken from a
// shared arena, filled in, then passed to hinsert, which appends it to a bucket list and enters
// the first record of each name in an open-addressed index that the hFindSymbol, hFindType and
// hFindStruct lookups read. Members go into no table; AppendMember links them to their structure.
// hReset empties the tables and releases the arena, after which no earlier record or text pointer
// may be used. Failures leave through LayoutAbort, which does not return.
LayoutTable g_symbolTable;
LayoutTable g_typeTable;
LayoutTable g_structTable;
std::atomic<int32_t> g_lineCounter{1};
std::shared_mutex g_layoutLock;
std::atomic<StructEntry *> g_currentStruct{nullptr};
StructEntry *g_dumpStruct = nullptr;

// Only the pointer is kept, so the text must outlive its readers; the calls here pass string
// literals. Each thread has its own.
static thread_local const char *t_abortText = nullptr;

void LayoutAbort(const char *text) {
    t_abortText = text;
    RaiseGuardAbort();
}

const char *LastLayoutAbort() {
    return t_abortText;
}

void ClearLayoutAbort() {
    t_abortText = nullptr;
}

uint32_t hHash(const char *name) {
    uint32_t sum = 0;
    for (const unsigned char *p = AsBytes(name); *p; ++p)
        sum += *p;
    return sum % HASH_BUCKETS;
}

// The casts rely on ord alone, so a record must carry the ord of its real type.
const char *EntryName(const LayoutNode *e) {
    switch (e->ord) {
    case ORD_SYMBOL: return static_cast<const SymbolEntry *>(e)->name;
    case ORD_TYPE: return static_cast<const TypeEntry *>(e)->name;
    case ORD_STRUCT: return static_cast<const StructEntry *>(e)->name;
    case ORD_MEMBER: return MemberName(static_cast<const MemberEntry *>(e));
    default: return "";
    }
}

const char *MemberName(const MemberEntry *m) {
    if (m->nameText)
        return m->nameText;
    if (m->symbol && m->symbol->name)
        return m->symbol->name;
    return "(unnamed)";
}

static LayoutTable *table_for(int32_t ord) {
    switch (ord) {
    case ORD_SYMBOL: return &g_symbolTable;
    case ORD_TYPE: return &g_typeTable;
    case ORD_STRUCT: return &g_structTable;
    default: return nullptr;
    }
}

// Both links are overwritten, so a node can be in one list only. Appending at the tail keeps
// members in declaration order and the first of several equal names nearest the head.
static void list_append(EntryList *list, LayoutNode *node) {
    node->next = nullptr;
    node->prev = list->tail;
    if (list->tail)
        list->tail->next = node;
    else
        list->head = node;
    list->tail = node;
    ++list->count;
}

// FNV-1a: only the index uses it; the buckets keep the byte sum that defines them.
uint64_t NameKeyOf(const char *name) {
    NameKey k;
    for (const unsigned char *p = AsBytes(name); *p; ++p)
        k.add(*p);
    return k.value();
}

static uint64_t name_key(const char *name) {
    return NameKeyOf(name);
}

// The high bit keeps a used slot's tag from ever being 0, the mark of an empty slot. The other
// seven bits are the key's top ones: a top value of 5 gives 0x85. The probe start uses the low
// bits, so the tag still tells apart keys that start at the same slot.
static uint8_t slot_tag(uint64_t key) {
    return uint8_t(0x80 | (key >> 57));
}

static LayoutNode *index_find(const LayoutTable &t, const char *name, uint64_t key) {
    if (t.index.empty())
        return nullptr;
    const size_t mask = t.index.size() - 1;
    const uint8_t tag = slot_tag(key);
    // The loop has no bound of its own; it ends because index_add leaves at least half the slots
    // empty. The mask wraps the probe round only for a power-of-two size.
    for (size_t i = size_t(key) & mask;; i = (i + 1) & mask) {
        const uint8_t here = t.tags[i];
        if (here == 0)
            return nullptr;
        if (here == tag) {
            const LayoutTable::Slot &slot = t.index[i];
            // Different names can share a key, so the text comparison decides.
            if (slot.key == key && std::strcmp(EntryName(slot.entry), name) == 0)
                return slot.entry;
        }
    }
}

// Does not look for duplicates or for room; the caller must have ruled out the one and left an
// empty slot.
static void index_place(std::vector<uint8_t> &tags, std::vector<LayoutTable::Slot> &slots,
                        const LayoutTable::Slot &s) {
    const size_t mask = slots.size() - 1;
    size_t i = size_t(s.key) & mask;
    while (tags[i])
        i = (i + 1) & mask;
    tags[i] = slot_tag(s.key);
    slots[i] = s;
}

// Only the first entry of a name is indexed: it is the one a walk from the bucket's head meets.
static void index_add(LayoutTable &t, LayoutNode *e, uint64_t key) {
    const char *name = EntryName(e);
    if (index_find(t, name, key))
        return;
    // At most half the slots are filled: 256 slots take 128 names, and the 129th gives 258 > 256
    // and doubles the index to 512.
    if ((t.indexed + 1) * 2 > t.index.size()) {
        const size_t size = t.index.empty() ? 256 : t.index.size() * 2;
        std::vector<uint8_t> tags;
        std::vector<LayoutTable::Slot> grown;
        try {
            tags.resize(size);
            grown.resize(size);
        } catch (const std::bad_alloc &) {
            LayoutAbort("Syntax error");
        }
        // A new size means a new mask, so each entry is placed afresh; the stored key saves
        // hashing its name again.
        for (size_t i = 0; i < t.index.size(); ++i)
            if (t.tags[i])
                index_place(tags, grown, t.index[i]);
        t.tags.swap(tags);
        t.index.swap(grown);
    }
    index_place(t.tags, t.index, LayoutTable::Slot{key, e});
    ++t.indexed;
}

// The key must be NameKeyOf of the entry's name, and the name must be set already; with any other
// key the index lookups would miss the entry.
LayoutNode *hinsert(LayoutNode *entry, uint64_t key) {
    LayoutTable *t = table_for(entry->ord);
    if (!t) // the entry stays the caller's
        LayoutAbort("bad ord in hinsert");
    list_append(&t->buckets[hHash(EntryName(entry))], entry);
    index_add(*t, entry, key);
    return entry;
}

LayoutNode *hinsert(LayoutNode *entry) {
    if (!table_for(entry->ord))
        LayoutAbort("bad ord in hinsert");
    return hinsert(entry, name_key(EntryName(entry)));
}

LayoutNode *hFindInBucket(const LayoutTable &table, const char *name) {
    for (LayoutNode *e = table.buckets[hHash(name)].head; e; e = e->next)
        if (std::strcmp(EntryName(e), name) == 0)
            return e;
    return nullptr;
}

SymbolEntry *hFindSymbol(const char *name) {
    return hFindSymbol(name, name_key(name));
}

SymbolEntry *hFindSymbol(const char *name, uint64_t key) {
    return static_cast<SymbolEntry *>(index_find(g_symbolTable, name, key));
}

TypeEntry *hFindType(const char *name) {
    return static_cast<TypeEntry *>(index_find(g_typeTable, name, name_key(name)));
}

StructEntry *hFindStruct(const char *name) {
    return static_cast<StructEntry *>(index_find(g_structTable, name, name_key(name)));
}

void AppendMember(StructEntry *s, MemberEntry *m) {
    list_append(&s->members, m);
}

// The records of the tables and the texts they own live in one arena: they are never freed
// one by one, and hReset releases them all at once, which keeps a reload of a large header set
// from spending longer on freeing than on parsing.
class Arena {
  public:
    // Sizes are rounded up so that the next piece starts aligned for any ordinary type: with an
    // alignment of 16, a request for 20 takes 32.
    void *take(size_t n) {
        n = (n + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
        if (n > kBlockSize / 2)
            return own_block(n); // a text longer than any name; never in practice
        // What is left of the current block is given up. At the start and after release both
        // pointers are null, the room is 0, and the first request fetches a block; a new one is
        // allocated only when the kept ones are used up.
        if (size_t(end_ - pos_) < n) {
            if (next_ == blocks_.size())
                keep(blocks_, allocate(kBlockSize));
            pos_ = blocks_[next_++].get();
            end_ = pos_ + kBlockSize;
        }
        void *p = pos_;
        pos_ += n;
        return p;
    }
    // Keeps the first blocks for the next load (a reload of the same headers then touches no
    // new memory) and gives the rest back.
    void release() {
        if (blocks_.size() > kKeptBlocks)
            blocks_.resize(kKeptBlocks);
        // Oversized blocks are not kept for reuse, unlike the first 64 ordinary ones.
        large_.clear();
        next_ = 0;
        pos_ = end_ = nullptr;
    }

  private:
    static constexpr size_t kBlockSize = 1 << 20;
    static constexpr size_t kKeptBlocks = 64;

    static std::unique_ptr<char[]> allocate(size_t n) {
        std::unique_ptr<char[]> block(new (std::nothrow) char[n]);
        if (!block)
            LayoutAbort("Syntax error");
        return block;
    }
    static void keep(std::vector<std::unique_ptr<char[]>> &list, std::unique_ptr<char[]> block) {
        try {
            list.push_back(std::move(block));
        } catch (const std::bad_alloc &) {
            LayoutAbort("Syntax error");
        }
    }
    void *own_block(size_t n) {
        keep(large_, allocate(n));
        return large_.back().get();
    }

    std::vector<std::unique_ptr<char[]>> blocks_, large_;
    size_t next_ = 0;
    char *pos_ = nullptr;
    char *end_ = nullptr;
};

static Arena g_arena;

template <typename T> T *new_record(int32_t ord) {
    // Reused blocks still hold old bytes, so T{} is what gives the fields their defaults. No
    // destructor ever runs on a record: a field that owned heap memory would leak it at each
    // reset.
    T *e = new (g_arena.take(sizeof(T))) T{};
    e->ord = ord;
    return e;
}

char *LayoutText(const char *text) {
    const size_t n = std::strlen(text);
    char *p = static_cast<char *>(g_arena.take(n + 1));
    std::memcpy(p, text, n + 1);
    return p;
}

// The record is not filed yet; that takes a separate hinsert.
SymbolEntry *NewSymbolEntry(const char *name, int32_t tokenNumber, uint32_t flags) {
    auto *e = new_record<SymbolEntry>(ORD_SYMBOL);
    e->tokenNumber = tokenNumber;
    e->flags = flags;
    e->name = LayoutText(name);
    return e;
}

TypeEntry *NewTypeEntry(const char *name, const char *typeText, int32_t size) {
    auto *e = new_record<TypeEntry>(ORD_TYPE);
    e->size = size;
    e->name = LayoutText(name);
    // Null stays null, which marks a type without a text of its own.
    e->typeText = typeText ? LayoutText(typeText) : nullptr;
    return e;
}

StructEntry *NewStructEntry(const char *name, int32_t size) {
    auto *e = new_record<StructEntry>(ORD_STRUCT);
    e->size = size;
    e->name = LayoutText(name);
    return e;
}

MemberEntry *NewMemberEntry() {
    return new_record<MemberEntry>(ORD_MEMBER);
}

static void reset_table(LayoutTable &t) {
    // The nodes are not visited, only forgotten; their memory goes with the arena.
    for (EntryList &bucket : t.buckets)
        bucket = EntryList{};
    // The slots stay allocated for the next load; only their tags say they are empty.
    std::fill(t.tags.begin(), t.tags.end(), uint8_t(0));
    t.indexed = 0;
}

void hReset() {
    // Nothing may keep pointing into what is deleted next.
    g_currentStruct = nullptr;
    g_dumpStruct = nullptr;
    reset_table(g_symbolTable);
    reset_table(g_typeTable);
    reset_table(g_structTable);
    // Comes after the tables are emptied, since kept blocks are handed out again from their start
    // and the next load overwrites the old records.
    g_arena.release();
    g_lineCounter = 1;
}
