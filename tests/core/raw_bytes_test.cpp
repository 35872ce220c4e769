// The raw byte ring of the hex view: offsets in the stream, the oldest bytes going once it is
// full, reads that start before the oldest byte kept, and a read longer than the ring.
#include "core/raw_bytes.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
std::string Read(uint64_t from, size_t max, uint64_t *at) {
    std::string out(max, '\0');
    out.resize(ReadRawBytes(from, reinterpret_cast<uint8_t *>(out.data()), max, at));
    return out;
}

TEST(RawBytes, OffsetsWrapAndTheOldestGo) {
    const uint64_t base = RawBytesEnd(); // what earlier tests of this program kept
    KeepRawBytes("Hello\r\n", 7);
    KeepRawBytes("", 0);
    EXPECT_EQ(RawBytesEnd(), base + 7);
    uint64_t at = 0;
    EXPECT_EQ(Read(base, 100, &at), "Hello\r\n");
    EXPECT_EQ(at, base);
    EXPECT_EQ(Read(base + 5, 1, &at), "\r");
    EXPECT_EQ(Read(base + 7, 10, &at), "");
    EXPECT_EQ(at, base + 7);
    EXPECT_EQ(Read(base + 99, 10, &at), "") << "a read past the end starts at the end";
    EXPECT_EQ(at, base + 7);

    // Fill the ring past its size in reads of uneven length: the oldest bytes go, each byte
    // stays at its offset.
    std::vector<uint8_t> chunk(40000);
    uint64_t written = RawBytesEnd();
    while (RawBytesEnd() < written + RAW_BYTES_SIZE + 12345) {
        const uint64_t start = RawBytesEnd();
        for (size_t i = 0; i < chunk.size(); ++i)
            chunk[i] = uint8_t((start + i) * 7 % 251);
        KeepRawBytes(chunk.data(), chunk.size() - start % 3);
    }
    const uint64_t end = RawBytesEnd(), begin = RawBytesBegin();
    EXPECT_EQ(end - begin, RAW_BYTES_SIZE);
    std::string all = Read(0, RAW_BYTES_SIZE, &at);
    EXPECT_EQ(at, begin) << "a read from before the oldest byte starts at it";
    ASSERT_EQ(all.size(), RAW_BYTES_SIZE);
    bool same = true;
    for (size_t i = 0; i < all.size() && same; ++i)
        same = uint8_t(all[i]) == uint8_t((begin + i) * 7 % 251);
    EXPECT_TRUE(same) << "each byte at its offset across the wrap";

    // A read longer than the ring keeps its newest bytes.
    std::vector<uint8_t> huge(RAW_BYTES_SIZE + 10, 0xAA);
    huge.back() = 0x55;
    KeepRawBytes(huge.data(), huge.size());
    EXPECT_EQ(RawBytesEnd(), end + huge.size());
    EXPECT_EQ(RawBytesEnd() - RawBytesBegin(), RAW_BYTES_SIZE);
    EXPECT_EQ(Read(RawBytesEnd() - 2, 2, &at), "\xAA\x55");
}
} // namespace
