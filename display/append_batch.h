// Several appended texts handed to the display in one post, each handled as UM_APPENDTEXT.
#pragma once

#include "platform/thread.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <vector>

// Bytes a sender has posted and the display not yet consumed. A fast peer (a local socket
// can deliver far more than the display draws) must not pile up batches without bound, so the
// sender waits while too many are in flight.
struct BatchCredit {
    std::atomic<uint64_t> bytesInFlight{0};
    EventSem consumed;
};

struct AppendBatch {
    std::vector<char *> pieces; // malloc'd strings; whoever consumes the batch frees them
    BatchCredit *credit = nullptr;
    uint64_t bytes = 0; // what the batch holds, counted against its credit

    AppendBatch() = default;
    AppendBatch(const AppendBatch &) = delete;
    AppendBatch &operator=(const AppendBatch &) = delete;
    ~AppendBatch() {
        for (char *p : pieces)
            std::free(p);
        if (credit) {
            credit->bytesInFlight.fetch_sub(bytes);
            credit->consumed.post();
        }
    }
};
