// The three layout tables, their bucket function, filing, lookups and reset.
#include "structs/layout_model.h"

#include "platform/fault_guard.h"

#include <cassert>
#include <cstdlib>
#include <cstring>
#include <new>

LayoutTable g_symbolTable;
LayoutTable g_typeTable;
LayoutTable g_structTable;
std::atomic<int32_t> g_lineCounter{1};
std::shared_mutex g_layoutLock;
std::atomic<StructEntry *> g_currentStruct{nullptr};
StructEntry *g_dumpStruct = nullptr;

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
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(name); *p; ++p)
        sum += *p;
    return sum % HASH_BUCKETS;
}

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
static size_t name_key(const char *name) {
    uint64_t h = 1469598103934665603ull;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(name); *p; ++p)
        h = (h ^ *p) * 1099511628211ull;
    return size_t(h ^ (h >> 29));
}

static LayoutNode *index_find(const LayoutTable &t, const char *name) {
    if (t.index.empty())
        return nullptr;
    const size_t mask = t.index.size() - 1;
    for (size_t i = name_key(name) & mask;; i = (i + 1) & mask) {
        LayoutNode *e = t.index[i];
        if (!e)
            return nullptr;
        if (std::strcmp(EntryName(e), name) == 0)
            return e;
    }
}

static void index_place(std::vector<LayoutNode *> &slots, LayoutNode *e) {
    const size_t mask = slots.size() - 1;
    size_t i = name_key(EntryName(e)) & mask;
    while (slots[i])
        i = (i + 1) & mask;
    slots[i] = e;
}

// Only the first entry of a name is indexed: it is the one a walk from the bucket's head meets.
static void index_add(LayoutTable &t, LayoutNode *e) {
    if (index_find(t, EntryName(e)))
        return;
    if ((t.indexed + 1) * 2 > t.index.size()) {
        std::vector<LayoutNode *> grown;
        try {
            grown.assign(t.index.empty() ? 256 : t.index.size() * 2, nullptr);
        } catch (const std::bad_alloc &) {
            LayoutAbort("Syntax error");
        }
        for (LayoutNode *old : t.index)
            if (old)
                index_place(grown, old);
        t.index.swap(grown);
    }
    index_place(t.index, e);
    ++t.indexed;
}

LayoutNode *hinsert(LayoutNode *entry) {
    LayoutTable *t = table_for(entry->ord);
    if (!t) // the entry stays the caller's
        LayoutAbort("bad ord in hinsert");
    list_append(&t->buckets[hHash(EntryName(entry))], entry);
    index_add(*t, entry);
    return entry;
}

LayoutNode *hFindInBucket(const LayoutTable &table, const char *name) {
    for (LayoutNode *e = table.buckets[hHash(name)].head; e; e = e->next)
        if (std::strcmp(EntryName(e), name) == 0)
            return e;
    return nullptr;
}

SymbolEntry *hFindSymbol(const char *name) {
    return static_cast<SymbolEntry *>(index_find(g_symbolTable, name));
}

TypeEntry *hFindType(const char *name) {
    return static_cast<TypeEntry *>(index_find(g_typeTable, name));
}

StructEntry *hFindStruct(const char *name) {
    return static_cast<StructEntry *>(index_find(g_structTable, name));
}

void AppendMember(StructEntry *s, MemberEntry *m) {
    list_append(&s->members, m);
}

static char *copy_text(const char *text) {
    if (!text)
        return nullptr;
    const size_t n = std::strlen(text);
    char *p = static_cast<char *>(std::malloc(n + 1));
    if (!p)
        return nullptr;
    std::memcpy(p, text, n + 1);
    return p;
}

template <typename T> static T *new_record(int32_t ord) {
    T *e = new (std::nothrow) T{};
    if (!e)
        LayoutAbort("Syntax error");
    e->ord = ord;
    return e;
}

// A record whose copy failed is freed before the abort, so no half-made record is left over.
template <typename T> static void owned_copy(T *e, char **field, const char *text) {
    if (!text)
        return;
    *field = copy_text(text);
    if (!*field) {
        DeleteEntry(e);
        LayoutAbort("Syntax error");
    }
}

SymbolEntry *NewSymbolEntry(const char *name, int32_t tokenNumber, uint32_t flags) {
    auto *e = new_record<SymbolEntry>(ORD_SYMBOL);
    e->tokenNumber = tokenNumber;
    e->flags = flags;
    owned_copy(e, &e->name, name);
    return e;
}

TypeEntry *NewTypeEntry(const char *name, const char *typeText, int32_t size) {
    auto *e = new_record<TypeEntry>(ORD_TYPE);
    e->size = size;
    owned_copy(e, &e->name, name);
    owned_copy(e, &e->typeText, typeText);
    return e;
}

StructEntry *NewStructEntry(const char *name, int32_t size) {
    auto *e = new_record<StructEntry>(ORD_STRUCT);
    e->size = size;
    owned_copy(e, &e->name, name);
    return e;
}

MemberEntry *NewMemberEntry() {
    return new_record<MemberEntry>(ORD_MEMBER);
}

static void delete_list(EntryList *list) {
    LayoutNode *e = list->head;
    while (e) {
        LayoutNode *next = e->next;
        DeleteEntry(e);
        e = next;
    }
    *list = EntryList{};
}

void DeleteEntry(LayoutNode *entry) {
    switch (entry->ord) {
    case ORD_SYMBOL: {
        auto *e = static_cast<SymbolEntry *>(entry);
        std::free(e->name);
        delete e;
        return;
    }
    case ORD_TYPE: {
        auto *e = static_cast<TypeEntry *>(entry);
        std::free(e->name);
        std::free(e->typeText);
        delete e;
        return;
    }
    case ORD_STRUCT: {
        auto *e = static_cast<StructEntry *>(entry);
        delete_list(&e->members);
        std::free(e->name);
        delete e;
        return;
    }
    case ORD_MEMBER: {
        auto *e = static_cast<MemberEntry *>(entry);
        std::free(e->nameText);
        delete e;
        return;
    }
    default: assert(false && "only filed records are deleted"); return;
    }
}

static void reset_table(LayoutTable &t) {
    for (EntryList &bucket : t.buckets)
        delete_list(&bucket);
    t.index.clear();
    t.index.shrink_to_fit();
    t.indexed = 0;
}

void hReset() {
    // Nothing may keep pointing into what is deleted next.
    g_currentStruct = nullptr;
    g_dumpStruct = nullptr;
    reset_table(g_symbolTable);
    reset_table(g_typeTable);
    reset_table(g_structTable);
    g_lineCounter = 1;
}
