// UTF-8 of the received text: decoding a sequence, finding one a read cut off, encoding a code
// point, and the conversions between Latin-1 and UTF-8 that copying and typing need.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// How the display reads the bytes of a line: as UTF-8 (the default), or one byte a character.
enum class TextEncoding : uint8_t { Utf8, Latin1 };

// What the bytes at the front of a text hold.
enum class Utf8Kind : uint8_t {
    Char,       // a well-formed sequence of `length` bytes
    Invalid,    // a byte that begins none: an overlong form, a surrogate, beyond U+10FFFF, a
                // stray continuation byte, a lead byte cut by a byte that cannot follow it;
                // `length` 1, `cp` the byte read as Latin-1
    Incomplete, // the start of a well-formed sequence that the text ends inside; `length` is
                // all of the text, `cp` the first byte read as Latin-1
};

struct Utf8Step {
    char32_t cp = 0;
    uint8_t length = 0;
    Utf8Kind kind = Utf8Kind::Char;
};

// The sequence at the front of `s`, which is not empty.
Utf8Step DecodeUtf8(std::string_view s);
// Bytes at the end of `s` that begin a well-formed sequence they do not finish (0 to 3): what a
// read cut off and the next one completes.
size_t IncompleteUtf8Tail(std::string_view s);
// Writes the UTF-8 form of `cp` to `out` and returns its length (1 to 4); a surrogate or a value
// beyond U+10FFFF is written as U+FFFD.
size_t EncodeUtf8(char32_t cp, char out[4]);
void AppendUtf8(std::string &out, char32_t cp);

// Every byte as the Latin-1 character it is.
std::string Latin1ToUtf8(std::string_view latin1);
// Back to one byte a character; false when `s` holds a character beyond U+00FF or a byte that is
// not UTF-8, each of which becomes '?' in `out`.
bool Utf8ToLatin1(std::string_view s, std::string *out);
// A line's text as the display shows it, in UTF-8 (for the clipboard and for searching): in
// UTF-8 its well-formed sequences as they are and every other byte as its Latin-1 character; in
// Latin-1 every byte as its character.
std::string ShownUtf8(std::string_view line, TextEncoding encoding);
