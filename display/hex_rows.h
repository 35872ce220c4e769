// The rows of the hex view: each an offset, 16 bytes in hex and the same bytes as text between
// bars, as hexdump -C writes them. A row holds the bytes of one 16-byte stretch of the stream
// that arrived together; bytes that came after a pause begin a row of their own at the same
// columns, so a column always stands for the same place in a stretch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

constexpr size_t HEX_ROW_BYTES = 16;

// The row of `bytes` (at most the rest of the stretch `offset` lies in) at stream offset
// `offset`, without a line feed: "00000010  48 65 6c 6c 6f 0d 0a ...  |Hello..   |". A byte
// outside printable ASCII shows as '.' in the text.
std::string HexRow(uint64_t offset, std::span<const uint8_t> bytes);

// Rows of `bytes` at `offset`: a row for each stretch they reach into, each with its line
// feed; the last stretch only when `whole` or when the bytes fill it. Returns the bytes
// taken; the rest waits for the stretch to fill or the line to go quiet.
size_t HexRows(uint64_t offset, std::span<const uint8_t> bytes, bool whole, std::string *out);
