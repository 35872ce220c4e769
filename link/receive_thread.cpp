// ReceiveThread: reads the link and hands each chunk to the display, a macro or a dump.
#include "link/receive_thread.h"

#include "core/app_state.h"
#include "core/client_messages.h"
#include "core/engine_messages.h"
#include "core/link_state.h"
#include "core/log_file.h"
#include "core/string_queue.h"
#include "core/text_trim.h"
#include "display/display_messages.h"
#include "link/link_reopen.h"
#include "link/shown_text.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

constexpr size_t kAccumulatorSize = 400;

// The line a macro has begun to receive; it survives between reads.
struct Accumulator {
    char text[kAccumulatorSize] = {};
    size_t pos = 0;
};

size_t StripNulCr(const char *in, size_t n, char *out) {
    size_t kept = 0;
    for (size_t i = 0; i < n; ++i)
        if (in[i] != '\0' && in[i] != '\r')
            out[kept++] = in[i];
    out[kept] = 0;
    return kept;
}

// Lines longer than the accumulator holds are cut; the rest of such a line is dropped.
static void accumulate(Accumulator &acc, const char *piece, size_t len) {
    size_t room = kAccumulatorSize - 1 - acc.pos;
    size_t take = std::min(len, room);
    std::memcpy(acc.text + acc.pos, piece, take);
    acc.pos += take;
    acc.text[acc.pos] = 0;
}

static char *heap_copy(const char *text, size_t len) {
    char *p = static_cast<char *>(std::malloc(len + 1));
    std::memcpy(p, text, len);
    p[len] = 0;
    return p;
}

// All pieces of one read travel in one post: a flood of short lines then costs the display
// one message per read instead of one per line, and painting keeps up.
static BatchCredit g_displayCredit;
// About one frame of a fast flood; a serial line never gets near it.
static constexpr uint64_t kMaxBytesInFlight = 128 * 1024;

// Waits while the display is that far behind; the stop flag ends the wait.
static void wait_for_display() {
    while (g_displayCredit.bytesInFlight.load() >= kMaxBytesInFlight && !g_link.stopFlag.load()) {
        g_displayCredit.consumed.reset();
        if (g_displayCredit.bytesInFlight.load() < kMaxBytesInFlight)
            break;
        g_displayCredit.consumed.wait(std::chrono::milliseconds(20));
    }
}

static void route_to_display(const char *chunk, size_t n) {
    wait_for_display();
    auto batch = std::make_unique<AppendBatch>();
    size_t start = 0;
    while (start < n) {
        const char *lf = static_cast<const char *>(std::memchr(chunk + start, '\n', n - start));
        size_t end = lf ? size_t(lf - chunk) + 1 : n;
        LogWrite(chunk + start, end - start);
        batch->pieces.push_back(heap_copy(chunk + start, end - start));
        start = end;
    }
    if (batch->pieces.empty())
        return;
    batch->credit = &g_displayCredit;
    batch->bytes = n;
    g_displayCredit.bytesInFlight.fetch_add(n);
    // The display owns a batch once the post is queued; a failed post leaves it here.
    if (PostMsg(g_app.display, UM_APPENDBATCH, MsgParam(batch.get()), 0))
        batch.release();
}

static void route_to_macro(Accumulator &acc, char *chunk, size_t n) {
    size_t start = 0;
    while (start < n) {
        char *lf = static_cast<char *>(std::memchr(chunk + start, '\n', n - start));
        if (!lf) {
            accumulate(acc, chunk + start, n - start);
            break;
        }
        *lf = 0;
        // Only this read's piece is trimmed: blanks that came with earlier pieces stay.
        TrimRight(chunk + start);
        accumulate(acc, chunk + start, std::strlen(chunk + start));
        StringQueueAppend(&g_link.captureQueue, StringQueueNewNode(acc.text));
        g_link.lineAvailable.post();
        acc.pos = 0;
        acc.text[0] = 0;
        start = size_t(lf - chunk) + 1;
    }
    // The reply has begun once the read after the one that carried the echo completes.
    if (g_link.macroReadCount.fetch_add(1) + 1 == 2)
        g_link.replyArrived.post();
}

// The last byte of the capture text stays zero for the formatter; excess text is dropped.
// Only a read that returned nothing (the read time-out passed in silence) ends the capture: a
// read that brought nothing but carriage returns or NULs is the debugger still talking, and
// ending there would cut the dump short.
static void route_to_dump(const char *chunk, size_t n, bool silent) {
    uint32_t fill = g_link.captureFill;
    if (g_link.captureText && fill < CAPTURE_TEXT_SIZE - 1) {
        size_t take = std::min<size_t>(n, CAPTURE_TEXT_SIZE - 1 - fill);
        std::memcpy(g_link.captureText + fill, chunk, take);
        fill += uint32_t(take);
        g_link.captureText[fill] = 0;
        g_link.captureFill = fill;
    }
    if (fill != 0 && silent) {
        SetCaptureMode(CAPTURE_NONE);
        PostMsg(g_app.engine, UM_FORMATDUMP, g_app.client, 0);
    }
}

void ReceiveThread() {
    CreateMessageQueue();
    // The handle is taken once: a thread that was given up on at a reopen must not read the
    // new link's bytes.
    const LinkHandle link = g_link.handle;
    const uint32_t linkNumber = g_link.openCount;
    ShownText shown;
    auto raw = std::make_unique<char[]>(MAX_READ_LENGTH + 1);
    auto clean = std::make_unique<char[]>(MAX_READ_LENGTH + 1);
    Accumulator acc;
    for (;;) {
        const size_t asked = ReadLength();
        long got = LinkRead(link, raw.get(), asked);
        if (got < 0 || g_link.stopFlag)
            break;
        raw[size_t(got)] = 0;
        size_t n = StripNulCr(raw.get(), size_t(got), clean.get());
        const uint32_t mode = g_link.captureMode.load();
        if (mode != CAPTURE_NONE)
            EndShownSequence(shown);
        switch (mode) {
        case CAPTURE_NONE: {
            const std::string_view text = ShapeShownText(shown, clean.get(), n);
            route_to_display(text.data(), text.size());
            acc.pos = 0;
            acc.text[0] = 0;
            break;
        }
        case CAPTURE_MACRO:
            g_link.macroLastRead = uint32_t(got);
            route_to_macro(acc, clean.get(), n);
            break;
        case CAPTURE_DUMP: route_to_dump(clean.get(), n, got == 0); break;
        default: break;
        }
        // A read that came back short leaves nothing pending: the line has gone quiet (or a
        // pipe had no more), so what was logged goes to the disk now, not at the close.
        if (size_t(got) < asked)
            LogFlushIfPending();
    }
    // Ended without being asked: the peer closed, the line hung up, the device went away.
    if (!g_link.stopFlag)
        NoteLinkDropped(linkNumber);
    PostMsg(g_app.client, UM_RECEIVEENDED, 0, 0);
    DestroyMessageQueue();
    // A macro waiting for the debugger's reply would otherwise wait for reads that never come.
    g_link.replyArrived.post();
    g_link.receiveEnded.post();
}
