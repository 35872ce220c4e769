// Messages of the display window (ZelvonDisplayWindow) and its notifications to the owner.
#pragma once

#include "platform/os/thread.h"
#include "platform/ui/window.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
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
    UM_APPENDBATCH = MSG_USER + 11, // AppendBatch * (owned) or 0, BatchMailbox * or 0      1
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

// Text for the display, piece after piece (each a line with its line feed, or the rest of
// one), in one buffer: a read's pieces cost one copy, not an allocation each. The pieces of
// each read are kept together, so whoever takes a batch can tell the reads apart.
struct AppendBatch {
    std::string text;               // the pieces, one after another
    std::vector<uint32_t> ends;     // where each piece ends in text
    std::vector<uint32_t> readEnds; // pieces added when each read had been added
    BatchCredit *credit = nullptr;
    uint64_t bytes = 0; // what the batch holds, counted against its credit

    AppendBatch() = default;
    AppendBatch(const AppendBatch &) = delete;
    AppendBatch &operator=(const AppendBatch &) = delete;
    ~AppendBatch() {
        if (credit) {
            credit->bytesInFlight.fetch_sub(bytes);
            credit->consumed.post();
        }
    }

    // One piece; its length is taken as given (it may hold no zero byte).
    void add(std::string_view piece) {
        text.append(piece);
        ends.push_back(uint32_t(text.size()));
    }
    // The pieces added since the last call came from one read.
    void endRead() {
        if (readEnds.empty() ? !ends.empty() : readEnds.back() != ends.size())
            readEnds.push_back(uint32_t(ends.size()));
    }
    size_t count() const { return ends.size(); }
    std::string_view piece(size_t i) const {
        size_t from = i ? ends[i - 1] : 0;
        return std::string_view(text).substr(from, ends[i] - from);
    }
};

// A sender's batch on its way to the display. The sender adds to the open batch and posts
// UM_APPENDBATCH (mp2 = the mailbox) only when no such post is waiting; what it adds while
// one waits joins the batch that post will deliver. So a busy display takes a flood in a few
// large batches, and an idle one gets each read at once.
struct BatchMailbox {
    std::mutex lock;
    std::unique_ptr<AppendBatch> open; // under lock
    bool posted = false;               // under lock: a post for `open` is on its way
};

// The batch a UM_APPENDBATCH hands over: its own (mp1), or what its mailbox gathered (mp2).
inline std::unique_ptr<AppendBatch> TakeAppendBatch(MsgParam mp1, MsgParam mp2) {
    if (mp1)
        return std::unique_ptr<AppendBatch>(reinterpret_cast<AppendBatch *>(mp1));
    auto *mail = reinterpret_cast<BatchMailbox *>(mp2);
    if (!mail)
        return nullptr;
    std::lock_guard hold(mail->lock);
    mail->posted = false;
    return std::move(mail->open);
}
