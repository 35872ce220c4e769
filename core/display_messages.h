// Messages of the display window (ZelvonDisplayWindow) and its notifications to the owner.
#pragma once

#include "platform/thread.h"
#include "platform/window.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <vector>

enum DisplayMsg : Msg {
    //                                   mp1                  mp2      result
    UM_APPENDTEXT = MSG_USER + 1,   // heap string (owned)  0        1
    UM_SETFONTSIZE = MSG_USER + 2,  // points               0        1 chosen, 0 none
    UM_COPYMARKED = MSG_USER + 3,   // 0                    0        unused
    UM_UNMARK = MSG_USER + 4,       // 0                    0        1
    UM_ERASEALL = MSG_USER + 5,     // 0                    0        1
    UM_SETREVIEW = MSG_USER + 6,    // 1 enter, 0 leave     0        1 changed
    UM_SEARCH = MSG_USER + 7,       // pattern (upper-cased in place)  non-zero found
    UM_SEARCHNEXT = MSG_USER + 8,   // 0                    0        non-zero found
    UM_MARKEDSIZE = MSG_USER + 9,   // 0                    0        bytes needed
    UM_GETMARKED = MSG_USER + 10,   // buffer size          buffer   bytes stored + 1
    UM_APPENDBATCH = MSG_USER + 11, // AppendBatch * (owned) 0        1
};

// Notification codes (MSG_CONTROL to the owner, control id 302), always sent.
enum : uint32_t {
    DN_REVIEWCHANGED = 16, // mp2: new review state
    DN_WORDSTART = 17,
    DN_WORDCHAR = 18, // mp2: the character
    DN_WORDEND = 19,
};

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
