// The raw byte ring of the hex view and its one watcher.
#include "core/raw_bytes.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>

namespace {
struct RawBytes {
    std::mutex lock; // brief: a copy in or out, nobody waits for anything else under it
    std::unique_ptr<uint8_t[]> ring; // made at the first bytes kept
    uint64_t end = 0;
    std::atomic<Window> watcher{0};
    std::atomic<Msg> message{0};
    std::atomic<bool> posted{false};
};
RawBytes g_raw;
} // namespace

void KeepRawBytes(const void *data, size_t n) {
    if (n == 0)
        return;
    {
        std::lock_guard hold(g_raw.lock);
        if (!g_raw.ring)
            g_raw.ring = std::make_unique<uint8_t[]>(RAW_BYTES_SIZE);
        const auto *bytes = static_cast<const uint8_t *>(data);
        // A read longer than the ring keeps only its newest bytes.
        if (n > RAW_BYTES_SIZE) {
            bytes += n - RAW_BYTES_SIZE;
            g_raw.end += n - RAW_BYTES_SIZE;
            n = RAW_BYTES_SIZE;
        }
        size_t at = size_t(g_raw.end % RAW_BYTES_SIZE);
        const size_t first = std::min(n, RAW_BYTES_SIZE - at);
        std::memcpy(g_raw.ring.get() + at, bytes, first);
        std::memcpy(g_raw.ring.get(), bytes + first, n - first);
        g_raw.end += n;
    }
    const Window w = g_raw.watcher.load();
    if (w && !g_raw.posted.exchange(true))
        PostMsg(w, g_raw.message.load());
}

uint64_t RawBytesEnd() {
    std::lock_guard hold(g_raw.lock);
    return g_raw.end;
}

uint64_t RawBytesBegin() {
    std::lock_guard hold(g_raw.lock);
    return g_raw.end > RAW_BYTES_SIZE ? g_raw.end - RAW_BYTES_SIZE : 0;
}

size_t ReadRawBytes(uint64_t from, uint8_t *out, size_t max, uint64_t *at) {
    std::lock_guard hold(g_raw.lock);
    const uint64_t begin = g_raw.end > RAW_BYTES_SIZE ? g_raw.end - RAW_BYTES_SIZE : 0;
    from = std::clamp(from, begin, g_raw.end);
    *at = from;
    const size_t n = size_t(std::min<uint64_t>(max, g_raw.end - from));
    const size_t start = size_t(from % RAW_BYTES_SIZE);
    const size_t first = std::min(n, RAW_BYTES_SIZE - start);
    if (n > 0) {
        std::memcpy(out, g_raw.ring.get() + start, first);
        std::memcpy(out + first, g_raw.ring.get(), n - first);
    }
    return n;
}

void WatchRawBytes(Window w, Msg msg) {
    g_raw.message = msg;
    g_raw.posted = false;
    g_raw.watcher = w;
}

void RawBytesSeen() {
    g_raw.posted = false;
}
