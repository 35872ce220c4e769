// Fuzz target: the decoder of the debugger's dump reply and the formatter behind it. The
// decoder must read exactly what the C formats of the dump reading (sscanf with "%x:%x", "%x"
// and the row format, line by line) read from the same text; the formatter, on a structure
// of any member sizes, counts and offsets, must never read past the byte buffer (which ends
// exactly at its capacity) nor write a value text longer than 399 characters.
//
// Input: a byte of flags (layout, capacity), a byte of member count, five bytes per member
// (size, count, offset choices), then the reply text.
#include "structs/dump_decode.h"
#include "structs/dump_format.h"
#include "structs/layout_model.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr size_t kMaxText = 160000;
const char kRow[] = "%x %x %x %x %x %x %x %x-%x %x %x %x %x %x %x %x";

struct Reference {
    DecodeResult result = DecodeResult::Ok;
    uint32_t segment = 0, base = 0;
    std::vector<uint8_t> bytes;
};

// The decoding as its rules state it, with the C library doing every conversion.
FUZZ_UNTRACED Reference Decode(std::string text, size_t capacity) {
    text = text.substr(0, text.find('\0'));
    std::vector<std::string> lines;
    std::string line;
    for (char c : text + "\n") {
        if (c == '\n' || c == '\r') {
            if (!line.empty())
                lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    Reference r;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string &l = lines[i];
        const size_t blank = l.find(' ');
        if (i == 1 && blank != std::string::npos) {
            const std::string word = l.substr(0, blank);
            unsigned seg = 0, base = 0;
            const bool ok = word[0] == '%' ? std::sscanf(word.c_str() + 1, "%x", &base) == 1
                                           : std::sscanf(word.c_str(), "%x:%x", &seg, &base) == 2;
            if (!ok) {
                r.result = DecodeResult::AddressError;
                r.bytes.clear();
                return r;
            }
            r.segment = seg;
            r.base = base;
        }
        const std::string rest = blank == std::string::npos ? l : l.substr(blank + 1);
        unsigned v[16];
        const int n =
            std::sscanf(rest.c_str(), kRow, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7],
                        &v[8], &v[9], &v[10], &v[11], &v[12], &v[13], &v[14], &v[15]);
        if (n == 0)
            break;
        for (int k = 0; k < n && r.bytes.size() < capacity; ++k)
            r.bytes.push_back(uint8_t(v[k]));
    }
    return r;
}

constexpr int32_t kSizes[] = {1,  1,  2,   2,    4,     4,     8,     0,  3,
                              16, 32, 400, 1000, 31999, 32000, 40000, -3, INT32_MAX};
constexpr int32_t kCounts[] = {1, 1, 1, 0, 2, 4, 16, 100, 399, 400, 1000, 32000, INT32_MAX, -2};

struct Lines {
    size_t count = 0;
};

void CheckLine(void *ctx, const char *text, LogFormat) {
    ++static_cast<Lines *>(ctx)->count;
    const size_t n = std::strlen(text);
    // An address, a name of at most 63 characters and a value text of at most 399.
    FUZZ_CHECK(n <= 14 + 63 + 1 + VALUE_TEXT_MAX + 1 || std::strncmp(text, "Structure ", 10) == 0,
               "a line of " + std::to_string(n) + ": " + Shown(text));
    FUZZ_CHECK(n > 0 && text[n - 1] == '\n', "a line without its line feed");
    FUZZ_CHECK(!std::memchr(text, '\n', n - 1), "a line feed inside a line: " + Shown(text));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzInput in(data, size);
    const uint8_t flags = in.byte();
    const bool listing = flags & 1;
    const uint32_t capacity = (flags & 2) ? 64 : 32000;
    const size_t members = in.byte() % 48;
    struct Shape {
        int32_t size, count, offset;
        bool bracket;
    };
    std::vector<Shape> shapes;
    for (size_t i = 0; i < members; ++i) {
        const uint8_t a = in.byte(), b = in.byte();
        const uint16_t off = in.u16();
        const uint8_t c = in.byte();
        shapes.push_back({kSizes[a % std::size(kSizes)], kCounts[b % std::size(kCounts)],
                          (c & 0x80) ? int32_t(off) - 100 : int32_t(off) % int32_t(capacity + 8),
                          (c & 1) != 0});
    }
    const std::string text(in.take(kMaxText));

    std::unique_ptr<uint8_t[]> bytes(new uint8_t[capacity]);
    std::memset(bytes.get(), 0xa5, capacity);
    DumpDecoded got;
    const DecodeResult result =
        DecodeDumpReply(text.data(), text.size(), bytes.get(), capacity, &got);
    const Reference want = Decode(text, capacity);
    FUZZ_CHECK(result == want.result, "the decoder and the C formats disagree on the address");
    if (result == DecodeResult::Ok) {
        FUZZ_CHECK(got.segment == want.segment && got.base == want.base, "a different address");
        FUZZ_CHECK(got.count == want.bytes.size(), std::to_string(got.count) +
                                                       " bytes decoded, the C formats read " +
                                                       std::to_string(want.bytes.size()));
        FUZZ_CHECK(got.count == 0 || std::memcmp(bytes.get(), want.bytes.data(), got.count) == 0,
                   "the decoded bytes differ");
    }

    // The same reply through the formatter, for a structure of the chosen shape.
    StructEntry *s = NewStructEntry("FUZZ", 0);
    for (size_t i = 0; i < shapes.size(); ++i) {
        MemberEntry *m = NewMemberEntry();
        m->elementSize = shapes[i].size;
        const std::string name =
            "m" + std::to_string(i) +
            (shapes[i].bracket ? "[" + std::to_string(shapes[i].size) + "]" : "");
        if (listing) {
            m->nameText = LayoutText(name.c_str());
            m->offset = shapes[i].offset;
        } else {
            m->count = shapes[i].count;
        }
        AppendMember(s, m);
    }
    Lines lines;
    FormatDumpReply(s, text.data(), text.size(), bytes.get(), capacity, listing,
                    LineSink{CheckLine, CheckLine, &lines});
    FUZZ_CHECK(lines.count <= shapes.size() + 2, std::to_string(lines.count) + " lines for " +
                                                     std::to_string(shapes.size()) + " members");
    hReset(); // the records live until the tables are reset
    return 0;
}
