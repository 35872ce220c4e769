// The dump dialects: how the fm command asks each kind of debugger for a structure's bytes,
// what it sends once per connection first, and how each one's reply is decoded.
#pragma once

#include "settings/preferences.h"
#include "structs/dump_decode.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct DumpDialectRules {
    DumpDialect dialect;
    // Lines sent once per connection before the first request (each ending in a carriage
    // return, all in one write), or null: they turn off what would break a reply apart.
    const char *setup;
    // The most bytes one request asks for: more would not fit the capture text buffer in the
    // dialect's rows. 0: no limit (the classic dialect asks for the whole structure).
    uint32_t maxBytes;
};

const DumpDialectRules &DialectRules(DumpDialect d);
// The dialect chosen in the preferences.
DumpDialect CurrentDumpDialect();

// The request for `length` bytes at `address` (the word as typed), carriage return included.
std::string DumpRequest(DumpDialect d, std::string_view address, uint32_t length);

// Decodes the reply of a dialect other than the classic one: at most `requested` bytes (and
// at most `capacity`) into `bytes`. The echo of the request (the first line that holds
// `command`, the request without its carriage return) and everything before it is skipped;
// terminal escapes are rendered away. Each row's address must follow the bytes before it.
// AddressError: no byte came, the debugger answered with something else (an error, an
// unknown command). Ok: out->count bytes, and out->end says why that is fewer than asked.
DecodeResult DecodeDialectReply(DumpDialect d, const char *text, size_t length,
                                std::string_view command, std::string_view address,
                                uint32_t requested, uint8_t *bytes, size_t capacity,
                                DumpDecoded *out);

// kdb reads a number as C does (0x hexadecimal, a leading 0 octal, else decimal) and, when no
// digit of that reads, as hexadecimal; false when the whole word is no number.
bool ReadKdbNumber(std::string_view word, uint64_t *value);
