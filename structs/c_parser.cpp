// The declaration parser: keyword seeding, the lexer, and the grammar of struct and typedef
// statements. It runs on the engine thread, one parse at a time, under the fault guard; every
// syntax error aborts the whole parse.
#include "structs/c_parser.h"

#include "core/app_state.h"
#include "platform/os/fault_guard.h"
#include "settings/user_profile.h"
#include "structs/text_reader.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <deque>
#include <new>

// Turns C declarations into entries of the symbol, structure and type tables. hLoadKeywords has to
// fill the symbol table first, because the lexer tells a keyword from a name by the flags of its
// table entry. RunParse then drives one token of lookahead, held in the shared state g_p, through
// ParseStruct, ParseTypedef or SkipStatement, each of which leaves the closing semicolon for
// RunParse to consume. Members and typedef declarators are first copied into a linked list up to
// their semicolon, so that they can be walked in both directions. New tags and typedef names set
// flags on their symbols, which changes how later tokens with the same spelling are read.
const KeywordRow KEYWORD_TABLE[23] = {
    {"int", KW_INT, 0x05},
    {"short", KW_SHORT, 0x05},
    {"long", KW_LONG, 0x05},
    {"char", KW_CHAR, 0x05},
    {"signed", KW_SIGNED, 0x05},
    {"unsigned", KW_UNSIGNED, 0x05},
    {"float", KW_FLOAT, 0x05},
    {"double", KW_DOUBLE, 0x05},
    {"void", KW_VOID, 0x05},
    {"struct", KW_STRUCT, 0x11},
    {"union", KW_UNION, 0x80000011},
    {"enum", KW_ENUM, 0x80000011},
    {"typedef", KW_TYPEDEF, 0x21},
    {"far", KW_FAR, 0x09},
    {"near", KW_NEAR, 0x09},
    {"pascal", 268, 0xC9},
    {"_cdecl", 270, 0xC9},
    {"_System", 274, 0xC9},
    {"_Optlink", 275, 0xC9},
    {"_Seg16", 276, 0xC9},
    {"volatile", 280, 0x89},
    {"static", 281, 0x89},
    {nullptr, 0, 0},
};

// Character classes of the C library's classification, looked up once per parse.
enum : uint8_t { CC_DIGIT = 1, CC_ALPHA = 2, CC_WORD = 4 };

// The input pointer is set only for the length of a parse or LexText call, as the reader is a
// local of the caller. The check point outlives the parse so that LastCheckPoint can report it.
struct ParserState {
    TextReader *in = nullptr;
    uint8_t classes[256] = {};
    Token current;
    EntryList declaration; // copies of the current declaration's tokens
    // Where the copies live: reused by each collection, and stable while the list links them.
    std::deque<Token> copies;
    // Count of copies in use. Elements past it are left from earlier collections and get
    // overwritten before the deque grows.
    size_t used = 0;
    int checkPoint = 0;
    std::FILE *diagnostics = stderr;
};

static ParserState g_p;

// Called only while the keywords are loaded, so a changed integer size reaches the basic types at
// the next hLoadKeywords.
static int32_t basic_size(int32_t tokenNumber) {
    switch (tokenNumber) {
    case KW_INT:
    case KW_UNSIGNED:
    case KW_SIGNED: return g_profile.integerSize == 2 ? 2 : 4;
    case KW_SHORT: return 2;
    case KW_LONG:
    case KW_FLOAT: return 4;
    case KW_CHAR: return 1;
    case KW_DOUBLE: return 8;
    default: return 0; // void
    }
}

// Sums and products of sizes wrap as the record's 32-bit numbers do, without undefined steps.
static int32_t wrap32(int64_t v) {
    // Example: an element size of 65536 times a count of 65536 is 2 to the 32nd, which wraps to 0.
    return int32_t(uint32_t(uint64_t(v)));
}

// Has to run before NextToken, which looks only at this table. The underscore is in CC_WORD but
// not in CC_ALPHA, so the lexer tests for it separately at the start of a word.
static void ClassifyCharacters() {
    for (int c = 0; c < 256; ++c)
        g_p.classes[c] =
            uint8_t((std::isdigit(c) ? CC_DIGIT : 0) | (std::isalpha(c) ? CC_ALPHA : 0) |
                    (std::isalnum(c) || c == '_' ? CC_WORD : 0));
}

// Returns the next token the grammar should see. Each new word is filed in the symbol table as a
// plain name, so keyword and name tokens carry a symbol, while numbers, punctuation and the end of
// input have none.
static Token NextToken() {
    TextReader *in = g_p.in;
    const uint8_t *classes = g_p.classes;
    for (;;) {
        Token t;
        int c = ReaderGet(in);
        while (c == ' ' || c == '\t' || c == '\n') {
            if (c == '\n')
                ++g_lineCounter;
            c = ReaderGet(in);
        }
        if (c == READER_EOF) {
            t.kind = TOK_EOF;
            return t;
        }
        if (classes[c] & CC_DIGIT) {
            // A decimal conversion: only digits take part, so 0x10 reads as 0 and a word.
            int64_t v = 0;
            do {
                // Growth stops once v reaches INT32_MAX, so the 64-bit sum can't overflow however
                // long the number is. The remaining digits are still consumed, and the result is
                // clamped below.
                if (v < INT32_MAX)
                    v = v * 10 + (c - '0');
                c = ReaderGet(in);
            } while (c != READER_EOF && (classes[c] & CC_DIGIT));
            // The character that ended the number belongs to the next token. The end of input is
            // not a character and is not put back.
            if (c != READER_EOF)
                ReaderUnget(in);
            t.kind = TOK_NUMBER;
            t.value = v > INT32_MAX ? INT32_MAX : int32_t(v);
            return t;
        }
        if ((classes[c] & CC_ALPHA) || c == '_') {
            char word[MAX_WORD_LENGTH + 1];
            size_t n = 0;
            NameKey key;
            do {
                // The buffer holds 127 characters and the terminator. A 128th character aborts
                // here, and the store below relies on LayoutAbort not returning.
                if (n == MAX_WORD_LENGTH)
                    LayoutAbort("compiler error ");
                word[n++] = char(c);
                // The key is built while the word is read, and the same value serves both the
                // lookup and the insertion.
                key.add(uint8_t(c));
                c = ReaderGet(in);
            } while (c != READER_EOF && (classes[c] & CC_WORD));
            if (c != READER_EOF)
                ReaderUnget(in);
            word[n] = '\0';
            SymbolEntry *sym = hFindSymbol(word, key.value());
            if (!sym)
                sym = static_cast<SymbolEntry *>(
                    hinsert(NewSymbolEntry(word, TOKNUM_NAME, SYM_NAME), key.value()));
            // Words marked SYM_SKIP are dropped by starting over with a fresh token, so the
            // grammar needs no rule for them.
            if (sym->flags & SYM_SKIP)
                continue;
            t.kind = (sym->flags & SYM_KEYWORD) ? TOK_KEYWORD : TOK_NAME;
            t.value = sym->tokenNumber;
            t.symbol = sym;
            return t;
        }
        t.kind = TOK_PUNCT;
        t.value = c;
        return t;
    }
}

static void Advance() {
    g_p.current = NextToken();
}

static bool IsPunct(const Token &t, char c) {
    return t.kind == TOK_PUNCT && t.value == c;
}

// Accepts null, so callers can pass the result of PrevOf for the first token of a list.
static bool IsKeyword(const Token *t, int32_t number) {
    return t && t->kind == TOK_KEYWORD && t->value == number;
}

// Consumes the token when kind and value both match. Otherwise the check point is stored before
// the abort, since nothing after LayoutAbort runs.
static void Expect(int32_t kind, int32_t value, int checkPoint) {
    if (g_p.current.kind == kind && g_p.current.value == value) {
        Advance();
        return;
    }
    g_p.checkPoint = checkPoint;
    // The number printed is the check point, not the line of the input that g_lineCounter tracks.
    if (g_p.diagnostics)
        std::fprintf(g_p.diagnostics, "source line %d\n", checkPoint);
    LayoutAbort("Syntax error");
}

// Stops with the semicolon still current, for the Expect in RunParse. Depth keeps inner semicolons
// from ending the skip: in union u { int a; long b; } x; it is 1 at the first two and 0 at the
// last.
static void SkipStatement() {
    int depth = 0;
    for (;;) {
        Advance();
        const Token &t = g_p.current;
        if (t.kind == TOK_EOF)
            LayoutAbort("unexpected end of file");
        if (IsPunct(t, ';') && depth == 0)
            return;
        if (IsPunct(t, '{'))
            ++depth;
        else if (IsPunct(t, '}'))
            --depth;
    }
}

// Drops the list but keeps the deque's elements, which the next collection reuses.
static void ClearDeclaration() {
    g_p.declaration = EntryList{};
    g_p.used = 0;
}

// The list is emptied first because its links point into the deque.
static void FreeTokenCopies() {
    ClearDeclaration();
    g_p.copies.clear();
    g_p.copies.shrink_to_fit();
}

static Token *CopyToken(const Token &from) {
    if (g_p.used == g_p.copies.size()) {
        try {
            // Adding at the end of a deque leaves references to its elements valid. A container
            // that moves its elements would break the links already made.
            g_p.copies.emplace_back();
        } catch (const std::bad_alloc &) {
            LayoutAbort("Syntax error");
        }
    }
    Token *t = &g_p.copies[g_p.used++];
    *t = from;
    // The assignment above also copied the source token's links, which must not enter this list.
    t->prev = t->next = nullptr;
    return t;
}

// Leaves the semicolon current and uncollected. An empty declaration gives a count of 0, which
// ParseStruct skips and ParseTypedef rejects.
static void CollectDeclaration() {
    ClearDeclaration();
    EntryList &list = g_p.declaration;
    while (!IsPunct(g_p.current, ';')) {
        if (g_p.current.kind == TOK_EOF)
            LayoutAbort("Syntax error.");
        Token *t = CopyToken(g_p.current);
        t->prev = list.tail;
        if (list.tail)
            list.tail->next = t;
        else
            list.head = t;
        list.tail = t;
        ++list.count;
        Advance();
    }
}

static Token *First() {
    return static_cast<Token *>(g_p.declaration.head);
}
static Token *NextOf(const Token *t) {
    return static_cast<Token *>(t->next);
}
static Token *PrevOf(const Token *t) {
    return static_cast<Token *>(t->prev);
}

// The name a union or enum member gets: its declaration's last token, or, when that is a
// punctuation mark (enum e v[2]), the last name before it.
static SymbolEntry *UnionEnumName() {
    for (Token *t = static_cast<Token *>(g_p.declaration.tail); t; t = PrevOf(t)) {
        // Only the last token may give its symbol whatever its kind. Further back a keyword is
        // passed over, so that enum itself isn't taken for the member's name.
        if (t == g_p.declaration.tail && t->symbol)
            return t->symbol;
        if (t->kind == TOK_NAME)
            return t->symbol;
    }
    return nullptr;
}

struct BodyState {
    StructEntry *s = nullptr;
    int32_t total = 0;
    MemberEntry *member = nullptr; // carries over between the declarations of one body
};

// The size is not added to the total yet, because an array count can still follow the name. The
// new member becomes b.member, which the bracket and comma cases then work on.
static MemberEntry *AddMember(BodyState &b, SymbolEntry *symbol, int32_t size) {
    MemberEntry *m = NewMemberEntry();
    m->symbol = symbol;
    m->elementSize = size;
    m->count = 1;
    AppendMember(b.s, m);
    b.member = m;
    return m;
}

// Called once a declarator is complete. For long a[3], b; the comma adds 4 * 3 = 12 and the end of
// the list adds 4, giving 16.
static void AddToTotal(BodyState &b) {
    if (!b.member)
        LayoutAbort("Syntax error");
    b.total = wrap32(int64_t(b.total) + int64_t(b.member->elementSize) * b.member->count);
}

// Applies a type word to the size in force; false when the token is no type word.
static bool MemberTypeWord(const Token *t, int32_t *size) {
    // Callers pass only keyword and name tokens, so the symbol is not null.
    const SymbolEntry *sym = t->symbol;
    // The word struct sets no size itself; the tag after it does.
    if (IsKeyword(t, KW_STRUCT))
        return true;
    // Tags are tested before typedef names, so a name that is both takes the structure's size.
    // DeclaredTag::type_word keeps the same order and must stay in step.
    if (sym->flags & SYM_STRUCTTAG) {
        const StructEntry *s = hFindStruct(sym->name);
        if (!s)
            LayoutAbort("Syntax error");
        *size = s->size;
        return true;
    }
    if (sym->flags & SYM_BASICTYPE) {
        const TypeEntry *type = hFindType(sym->name);
        if (!type)
            LayoutAbort("Syntax error");
        *size = type->size;
        return true;
    }
    if (sym->flags & SYM_TYPEDEFNAME) {
        *size = sym->size;
        return true;
    }
    if (sym->flags & SYM_MODIFIER) {
        // The other modifiers leave the size as it is.
        if (IsKeyword(t, KW_NEAR))
            *size = 2;
        return true;
    }
    return false;
}

// The structure a declaration's type words name, and the stars its type adds: a member of
// one star is a pointer to that structure, of none the structure itself, kept for the pointer
// following of fm and fl. A typedef of "struct X *" counts as the structure and a star.
struct DeclaredTag {
    const char *tag = nullptr;
    int typeStars = 0; // from a typedef, for every declarator
    int stars = 0;     // the declarator's own

    void type_word(const Token *t) {
        const SymbolEntry *sym = t->symbol;
        if (sym->flags & SYM_STRUCTTAG) {
            tag = sym->name;
            typeStars = 0;
        } else if (sym->flags & SYM_TYPEDEFNAME) {
            // For a typedef whose entry names structure X and has a star in its text, typeStars is
            // 1. A plain member of that type is then a pointer to X, and one with a star of its
            // own has two and stays unmarked.
            const TypeEntry *type = hFindType(sym->name);
            const bool pointer = type && type->typeText && std::strchr(type->typeText, '*');
            tag = type && type->structure ? type->structure->name : nullptr;
            typeStars = pointer ? 1 : 0;
        } else if (sym->flags & SYM_BASICTYPE) {
            // A basic type names no structure, and with a null tag mark does nothing.
            tag = nullptr;
        }
    }
    void mark(MemberEntry *m) const {
        const int n = typeStars + stars;
        // Members with two or more stars stay unmarked, since they don't lead directly to the
        // structure.
        if (!tag || n > 1)
            return;
        m->valueKind = n == 1 ? VALUE_PTR : VALUE_STRUCT;
        m->typeTag = tag;
    }
};

// Walks one collected declaration from left to right: type words set the size, a star replaces it,
// a name creates a member, and a bracket or comma acts on the latest member.
static void ProcessMembers(BodyState &b) {
    int32_t size = -1;
    DeclaredTag declared;
    for (Token *t = First(); t; t = NextOf(t)) {
        if (t->kind == TOK_KEYWORD || t->kind == TOK_NAME) {
            if (MemberTypeWord(t, &size)) {
                declared.type_word(t);
                continue;
            }
            if (t->kind == TOK_KEYWORD && (t->symbol->flags & SYM_UNIONENUM)) {
                // A union or enum becomes a single member of 0 bytes. The rest of the declaration
                // is skipped, and the final AddToTotal adds nothing for it.
                AddMember(b, UnionEnumName(), 0);
                break;
            }
            // A size of -1 means that no type word has given one. It is also the size of a
            // structure whose body isn't finished, so struct node can't hold itself by value,
            // while struct node *next passes because the star has set 4.
            if (size == -1)
                LayoutAbort("Syntax error");
            declared.mark(AddMember(b, t->symbol, size));
        } else if (t->kind == TOK_PUNCT) {
            switch (t->value) {
            case '*':
                // Only the word directly before the star counts: char near *p takes 2 bytes and
                // char *p takes 4.
                size = IsKeyword(PrevOf(t), KW_NEAR) ? 2 : 4;
                ++declared.stars;
                break;
            case ',':
                AddToTotal(b);
                // Stars belong to one declarator, while the tag and the typedef's star stay in
                // force for the next.
                declared.stars = 0;
                break;
            case '[':
                if (!t->next || !b.member)
                    LayoutAbort("Syntax error");
                b.member->count = NextOf(t)->value;
                break;
            default: break;
            }
        }
    }
    // The last declarator has no comma after it, so it is added here.
    AddToTotal(b);
}

// Expects the word struct to be consumed and the tag to be current. The entry is filed with size
// -1 before the body is read, which lets members point to the structure being defined.
static StructEntry *ParseStruct() {
    if (g_p.current.kind != TOK_NAME)
        LayoutAbort("Syntax error");
    SymbolEntry *tag = g_p.current.symbol;
    StructEntry *s = hFindStruct(tag->name);
    if (!s) {
        tag->flags |= SYM_STRUCTTAG;
        s = static_cast<StructEntry *>(hinsert(NewStructEntry(tag->name, -1)));
    }
    Advance();
    if (g_p.current.value == ';')
        return s; // a forward declaration
    if (g_p.current.value == '*') {
        Advance();
        SymbolEntry *name = g_p.current.symbol;
        if (!name)
            LayoutAbort("Syntax error");
        // Handles typedef struct X *PX while X has no size yet. PX is filed here but stays the
        // current token, so ParseTypedef collects it, sees the new typedef flag and takes it as a
        // type word instead of filing it twice.
        if (!hFindType(name->name)) {
            char text[MAX_WORD_LENGTH + 16];
            std::snprintf(text, sizeof text, "struct %s *", s->name);
            TypeEntry *type = NewTypeEntry(name->name, text, 4);
            type->structure = s;
            hinsert(type);
            name->flags |= SYM_TYPEDEFNAME;
            name->size = 4;
            return s;
        }
    }
    Expect(TOK_PUNCT, '{', CHECK_BODY_OPEN);
    BodyState b;
    b.s = s;
    for (;;) {
        CollectDeclaration();
        // A stray semicolon in the body collects nothing and is passed over.
        if (g_p.declaration.count)
            ProcessMembers(b);
        // CollectDeclaration returns only at a semicolon, so this just consumes it and the check
        // point of 0 is not recorded.
        Expect(TOK_PUNCT, ';', 0);
        if (g_p.current.value == '}')
            break;
    }
    // Until this point the size has kept its earlier value, -1 for a new structure.
    s->size = b.total;
    Expect(TOK_PUNCT, '}', CHECK_BODY_CLOSE);
    return s;
}

struct TypeText {
    char text[TYPE_TEXT_MAX + 1] = {};
    void set(const char *from) {
        text[0] = '\0';
        if (from)
            append(from);
    }
    void append(const char *more) {
        const size_t have = std::strlen(text);
        // The limit given to strncat doesn't count the terminator, so with 60 characters present
        // at most 3 more are added and the zero fits in the last byte. Longer text is cut off.
        std::strncat(text, more, TYPE_TEXT_MAX - have);
    }
};

// Skips a braced body of a union or enum that a typedef defines; the body's own semicolons
// must not end the typedef.
void SkipBracedBody() {
    // Expects the opening brace to be current. The loop tests depth after each token, so it ends
    // just past the matching brace, with the declarators next.
    int depth = 0;
    do {
        const Token &t = g_p.current;
        if (t.kind == TOK_EOF)
            LayoutAbort("unexpected end of file");
        if (IsPunct(t, '{'))
            ++depth;
        else if (IsPunct(t, '}'))
            --depth;
        Advance();
    } while (depth > 0);
}

// Reads a leading struct, union or enum first, then files one type per new name in the collected
// rest. The closing semicolon stays current for RunParse.
void ParseTypedef() {
    Advance();
    StructEntry *declared = nullptr;
    int32_t baseSize = -1;
    TypeText text;
    if (IsKeyword(&g_p.current, KW_STRUCT)) {
        Advance();
        SymbolEntry *sym = g_p.current.symbol;
        if (!sym) {
            SkipStatement(); // an anonymous structure: the typedef defines nothing
            return;
        }
        if (sym->flags & SYM_STRUCTTAG) {
            StructEntry *s = hFindStruct(sym->name);
            if (!s)
                LayoutAbort("hFindStruct");
            // A tag without a size may be followed by its body or by a star, which ParseStruct
            // handles. With the size known, only the tag is stepped over.
            if (s->size == -1) {
                declared = ParseStruct();
            } else {
                declared = s;
                Advance();
            }
        } else {
            declared = ParseStruct();
        }
    } else if (g_p.current.kind == TOK_KEYWORD && (g_p.current.symbol->flags & SYM_UNIONENUM)) {
        // Unions and enums weigh 0 bytes here, as union and enum members do; their keyword and
        // body must not be taken for declarators.
        text.set(g_p.current.symbol->name);
        text.append(" ");
        Advance();
        if (g_p.current.kind == TOK_NAME) {
            text.append(g_p.current.symbol->name);
            text.append(" ");
            Advance();
        }
        if (IsPunct(g_p.current, '{'))
            SkipBracedBody();
        // Being 0 and not -1, this sends the declarators to the branch below that files the
        // collected text: typedef union u U; gives U the text of union u and 0 bytes.
        baseSize = 0;
    }
    CollectDeclaration();
    if (!g_p.declaration.count)
        LayoutAbort("Syntax error");

    int32_t size = baseSize;
    const TypeEntry *last = nullptr;
    for (Token *t = First(); t; t = NextOf(t)) {
        if (t->kind == TOK_KEYWORD || t->kind == TOK_NAME) {
            SymbolEntry *sym = t->symbol;
            // A name that is already a typedef counts as a type word, so repeating typedef int A;
            // files no second entry.
            if (sym->flags & (SYM_TYPEDEFNAME | SYM_BASICTYPE | SYM_MODIFIER)) {
                text.append(sym->name);
                text.append(" ");
                if (sym->flags & SYM_BASICTYPE) {
                    const TypeEntry *type = hFindType(sym->name);
                    if (!type)
                        LayoutAbort("Syntax error");
                    size = type->size;
                    last = type;
                } else if (sym->flags & SYM_TYPEDEFNAME) {
                    size = sym->size;
                } else if (IsKeyword(t, KW_NEAR)) {
                    size = 2;
                }
                // Only type words set baseSize, and a star changes size alone. In typedef char *P,
                // C; P gets 4 bytes and C gets 1.
                baseSize = size;
                continue;
            }
            // A keyword is never the name being declared (typedef union u U would otherwise
            // turn the word union into a type name).
            if (t->kind == TOK_KEYWORD)
                continue;
            TypeEntry *type;
            // Size is still -1 only when neither a type word nor a star came before the name, so
            // it stands for the structure itself. In typedef struct X { long a; } A, *PA; A takes
            // this branch with 4 bytes, while the star sends PA to the other one.
            if (size == -1 && declared) {
                char structText[MAX_WORD_LENGTH + 16];
                std::snprintf(structText, sizeof structText, "struct %s", declared->name);
                type = NewTypeEntry(sym->name, structText, declared->size);
                type->structure = declared;
            } else {
                type = NewTypeEntry(sym->name, text.text, size);
            }
            hinsert(type);
            last = type;
            sym->flags |= SYM_TYPEDEFNAME;
            // MemberTypeWord reads a typedef's size from the symbol, not from the type entry, so
            // both have to be set.
            sym->size = type->size;
            text.set("");
            size = -1;
        } else if (t->kind == TOK_PUNCT) {
            if (t->value == '*') {
                text.append(" * ");
                size = IsKeyword(PrevOf(t), KW_NEAR) ? 2 : 4;
            } else if (t->value == ',') {
                if (!last)
                    LayoutAbort("Syntax error");
                text.set(last->typeText);
                // The next declarator starts from the type words again (typedef int A, B
                // gives B the size of int).
                size = baseSize;
            }
        }
    }
}

// Resets the state a previous parse left, including its check point and abort, before the first
// token is read.
static int RunParse(TextReader *in) {
    ClassifyCharacters();
    g_p.in = in;
    g_p.checkPoint = 0;
    g_p.current = Token{};
    ClearLayoutAbort();
    const bool completed = RunGuarded([] {
        Advance();
        while (g_p.current.kind != TOK_EOF) {
            if (IsKeyword(&g_p.current, KW_STRUCT)) {
                Advance();
                ParseStruct();
            } else if (IsKeyword(&g_p.current, KW_TYPEDEF)) {
                ParseTypedef();
            } else {
                SkipStatement();
            }
            Expect(TOK_PUNCT, ';', CHECK_STATEMENT_END);
        }
    });
    // The cleanup stands after the guarded part so that it also runs when an abort leaves the
    // parse halfway.
    FreeTokenCopies();
    g_p.in = nullptr;
    return completed ? 1 : 0;
}

// Has to come before a parse, and again to start from empty tables. The end row stops the loop by
// its token number of 0, so no real row may use that number.
void hLoadKeywords() {
    hReset();
    for (const KeywordRow *row = KEYWORD_TABLE; row->tokenNumber != 0; ++row) {
        hinsert(NewSymbolEntry(row->word, row->tokenNumber, row->flags));
        // A basic type is filed twice, as a symbol for the lexer and as a type for its size.
        // MemberTypeWord and ParseTypedef abort if the second is missing.
        if (row->flags & SYM_BASICTYPE) {
            TypeEntry *type = NewTypeEntry(row->word, nullptr, basic_size(row->tokenNumber));
            type->tokenNumber = row->tokenNumber;
            hinsert(type);
        }
    }
}

int ParseHeaderFile(std::FILE *file) {
    TextReader in;
    ReaderOpenFile(&in, file);
    return RunParse(&in);
}

int ParseHeaderText(std::string_view text) {
    TextReader in;
    ReaderOpenText(&in, text);
    return RunParse(&in);
}

int LastCheckPoint() {
    return g_p.checkPoint;
}

// The setting holds for later parses too, as RunParse doesn't reset it.
void SetParserDiagnostics(std::FILE *to) {
    g_p.diagnostics = to;
}

// Shares g_p and the symbol table with the parser, so the words it reads stay filed as names. It
// must not be called during a parse, whose input pointer it would replace.
int LexText(std::string_view text, Token *out, int max) {
    TextReader in;
    ReaderOpenText(&in, text);
    ClassifyCharacters();
    g_p.in = &in;
    int n = 0;
    const bool completed = RunGuarded([&] {
        while (n < max) {
            out[n] = NextToken();
            // The increment comes before the end test takes effect, so the TOK_EOF token is part
            // of the count returned.
            if (out[n++].kind == TOK_EOF)
                break;
        }
    });
    g_p.in = nullptr;
    // Tokens stored before an abort stay in the caller's array even though the result is -1.
    return completed ? n : -1;
}
