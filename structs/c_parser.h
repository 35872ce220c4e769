// The built-in C declaration parser: a small lexer, the keyword table and a one-token-lookahead
// parser of file-level struct and typedef declarations that fills the layout tables.
#pragma once

#include "structs/layout_model.h"

#include <cstdint>
#include <cstdio>
#include <string_view>

enum TokenKind : int32_t {
    TOK_KEYWORD = 1,
    TOK_NAME = 2,
    TOK_PUNCT = 3,
    TOK_EOF = 257,
    TOK_NUMBER = 258,
};

// Keyword token numbers the grammar tests.
enum : int32_t {
    TOKNUM_NAME = 2,
    KW_INT = 260,
    KW_SHORT = 261,
    KW_LONG = 262,
    KW_CHAR = 263,
    KW_FAR = 264,
    KW_NEAR = 265,
    KW_VOID = 266,
    KW_TYPEDEF = 267,
    KW_STRUCT = 269,
    KW_UNSIGNED = 271,
    KW_FLOAT = 272,
    KW_DOUBLE = 273,
    KW_UNION = 277,
    KW_SIGNED = 278,
    KW_ENUM = 279,
};

// A token is a list node, so copies of tokens can be collected in a list.
struct Token : LayoutNode {
    int32_t kind = 0;
    int32_t value = 0;             // token number, character code or number
    SymbolEntry *symbol = nullptr; // keyword and name tokens
};

struct KeywordRow {
    const char *word;
    int32_t tokenNumber;
    uint32_t flags;
};
// 22 rows and an end row whose token number is 0.
extern const KeywordRow KEYWORD_TABLE[23];

constexpr size_t MAX_WORD_LENGTH = 127;
constexpr size_t TYPE_TEXT_MAX = 63;
// Check points that Expect writes to the standard error stream before it aborts.
enum : int { CHECK_STATEMENT_END = 112, CHECK_BODY_OPEN = 379, CHECK_BODY_CLOSE = 500 };

// hReset, then the keyword table into the symbol table and the basic types into the type
// table, int, signed and unsigned with the integer size of the settings (2, else 4).
void hLoadKeywords();
// Parses the whole input under the fault guard: 1 when it reached the end, 0 when a syntax
// error, a failed allocation or a processor fault ended it. What was filed before stays.
int ParseHeaderFile(std::FILE *file);
int ParseHeaderText(std::string_view text);
// The check point of the Expect that ended the last parse, 0 when none did.
int LastCheckPoint();
// Where Expect writes its "source line" line (the standard error stream unless changed; null
// writes nothing).
void SetParserDiagnostics(std::FILE *to);
// The lexer alone over `text`, for tests: up to `max` tokens, the last one TOK_EOF unless the
// limit or an abort came first. Returns the count, or -1 when the lexer aborted.
int LexText(std::string_view text, Token *out, int max);
