// The buffered reader behind the declaration parser and the listing reader.
#include "structs/text_reader.h"

#include "core/byte_view.h"

#include <cstring>

// Bytes are served from the span between pos and end, which covers either the caller's text or the
// reader's own buffer. When the span runs empty, ReaderRefill loads the next block of the file;
// with no file, an empty span is the end of the input.
static constexpr size_t kBufferSize = 64 * 1024;

void ReaderOpenFile(TextReader *r, std::FILE *file) {
    r->file = file;
    if (!r->buffer)
        r->buffer.reset(new unsigned char[kBufferSize]);
    r->pos = r->end = r->buffer.get();
}

void ReaderOpenText(TextReader *r, std::string_view text) {
    r->file = nullptr;
    r->pos = AsBytes(text.data());
    r->end = r->pos + text.size();
}

int ReaderRefill(TextReader *r) {
    if (!r->file)
        return READER_EOF;
    const size_t got = std::fread(r->buffer.get(), 1, kBufferSize, r->file);
    if (got == 0)
        return READER_EOF;
    r->pos = r->buffer.get();
    r->end = r->pos + got;
    return *r->pos++;
}

size_t ReaderLine(TextReader *r, char *out, size_t size) {
    size_t n = 0;
    while (n + 1 < size) {
        // ReaderRefill already consumes the byte it returns, so it is given back for the copy
        // below.
        if (r->pos == r->end && ReaderRefill(r) != READER_EOF)
            ReaderUnget(r);
        if (r->pos == r->end)
            break;
        // Copy up to the line feed in one step: listings are read line by line.
        const size_t avail = size_t(r->end - r->pos);
        const size_t room = size - 1 - n;
        // One byte stays reserved for the zero: with size 4, three bytes are taken and the rest of
        // the line waits for the next call.
        const size_t span = avail < room ? avail : room;
        const void *lf = std::memchr(r->pos, '\n', span);
        const size_t take = lf ? size_t(static_cast<const unsigned char *>(lf) - r->pos) + 1 : span;
        std::memcpy(out + n, r->pos, take);
        r->pos += take;
        n += take;
        if (lf)
            break;
    }
    if (size)
        out[n] = '\0';
    return n;
}
