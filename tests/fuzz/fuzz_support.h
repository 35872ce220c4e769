// Shared pieces of the fuzz targets: reading fields off the input and failing loudly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

// Marks the checkers' own loops as not instrumented for coverage: the fuzzer learns nothing
// from their branches, and tracing them would cost more than the code under test.
#define FUZZ_UNTRACED [[clang::no_sanitize("coverage")]]

// Fields are taken from the front; a short input reads as zero bytes, so every input is valid.
class FuzzInput {
  public:
    FuzzInput(const uint8_t *data, size_t size) : p_(data), n_(size) {}
    bool empty() const { return n_ == 0; }
    size_t size() const { return n_; }
    uint8_t byte() {
        if (n_ == 0)
            return 0;
        --n_;
        return *p_++;
    }
    uint16_t u16() { return uint16_t(byte() | byte() << 8); }
    uint32_t u32() { return uint32_t(u16()) | uint32_t(u16()) << 16; }
    // Up to k bytes.
    std::string_view take(size_t k) {
        if (k > n_)
            k = n_;
        std::string_view s(reinterpret_cast<const char *>(p_), k);
        p_ += k;
        n_ -= k;
        return s;
    }
    std::string_view rest() { return take(n_); }

  private:
    const uint8_t *p_;
    size_t n_;
};

// Printable form of a byte string for failure messages, cut after `limit` bytes.
inline std::string Shown(std::string_view s, size_t limit = 120) {
    std::string out;
    for (size_t i = 0; i < s.size() && i < limit; ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += char(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        }
    }
    if (s.size() > limit)
        out += "...(" + std::to_string(s.size()) + " bytes)";
    return out;
}

[[noreturn]] inline void FuzzFail(const char *file, int line, const char *cond,
                                  const std::string &why) {
    std::fprintf(stderr, "%s:%d: invariant failed: %s\n  %s\n", file, line, cond, why.c_str());
    std::abort(); // libFuzzer reports the abort with its stack and saves the input
}

// Checks an invariant; the message is only built when it fails.
#define FUZZ_CHECK(cond, why)                                                                      \
    do {                                                                                           \
        if (!(cond))                                                                               \
            FuzzFail(__FILE__, __LINE__, #cond, (why));                                            \
    } while (0)
