// Fuzz target: received bytes through the escape filter, cut into reads where the input
// says. Whatever the cuts, the text kept is the same; it holds no ESC, only bytes of the input
// in their order, and every line feed of the input, so no sequence swallows a line.
//
// Input: a byte that seeds the cut points, then the bytes the debugger sends.
#include "link/escape_filter.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::string FilterInReads(const std::string &in, uint8_t seed) {
    EscapeFilter f;
    std::string out;
    std::vector<char> buf;
    uint32_t state = seed * 2654435761u + 1;
    for (size_t pos = 0; pos < in.size();) {
        state = state * 1103515245u + 12345u;
        const size_t len = seed == 0 ? in.size() : 1 + (state >> 16) % 17;
        const std::string read = in.substr(pos, len);
        pos += read.size();
        buf.assign(read.begin(), read.end());
        const size_t n = FilterEscapes(f, buf.data(), buf.size(), buf.data());
        FUZZ_CHECK(n <= read.size(), "a read came out longer than it went in");
        out.append(buf.data(), n);
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1)
        return 0;
    const uint8_t seed = data[0];
    const std::string in(reinterpret_cast<const char *>(data + 1), size - 1);
    const std::string whole = FilterInReads(in, 0), cut = FilterInReads(in, seed);
    FUZZ_CHECK(whole == cut,
               "the cuts changed the text: \"" + Shown(whole) + "\" whole, \"" + Shown(cut) + "\"");
    FUZZ_CHECK(whole.find('\x1b') == std::string::npos,
               "an ESC was kept: \"" + Shown(whole) + "\"");
    size_t i = 0;
    for (char c : whole) {
        while (i < in.size() && in[i] != c)
            ++i;
        FUZZ_CHECK(i < in.size(), "a byte was kept that the input does not have there");
        ++i;
    }
    size_t inLines = 0, outLines = 0;
    for (char c : in)
        inLines += c == '\n';
    for (char c : whole)
        outLines += c == '\n';
    FUZZ_CHECK(inLines == outLines, std::to_string(inLines - outLines) + " line feeds swallowed");
    return 0;
}
