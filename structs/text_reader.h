// A buffered reader of the make output file (or of text in memory) for the declaration parser
// and the listing reader: one byte at a time with one byte of push-back, or one line at a time.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string_view>

struct TextReader {
    std::FILE *file = nullptr; // none for text in memory
    const unsigned char *pos = nullptr;
    const unsigned char *end = nullptr;
    std::unique_ptr<unsigned char[]> buffer;
};

constexpr int READER_EOF = -1;

void ReaderOpenFile(TextReader *r, std::FILE *file);
// The text must outlive the reader.
void ReaderOpenText(TextReader *r, std::string_view text);
int ReaderRefill(TextReader *r);

// The next byte (0..255) or READER_EOF.
inline int ReaderGet(TextReader *r) {
    if (r->pos < r->end)
        return *r->pos++;
    return ReaderRefill(r);
}
// Gives back the byte the last ReaderGet returned (never READER_EOF).
inline void ReaderUnget(TextReader *r) {
    --r->pos;
}
// As fgets: at most size - 1 bytes, up to and including a line feed, and a terminating zero.
// Returns the bytes stored; 0 at the end of the input.
size_t ReaderLine(TextReader *r, char *out, size_t size);
