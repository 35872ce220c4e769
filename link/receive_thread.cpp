// ReceiveThread: reads the link and hands each chunk to the display, a macro or a dump.
#include "link/receive_thread.h"

#include "core/app_state.h"
#include "core/client_messages.h"
#include "core/display_messages.h"
#include "core/engine_messages.h"
#include "core/link_state.h"
#include "core/log_file.h"
#include "core/raw_bytes.h"
#include "core/string_queue.h"
#include "core/text_trim.h"
#include "link/shown_text.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

constexpr size_t kAccumulatorSize = 400;

// The line a macro has begun to receive; it survives between reads.
struct Accumulator {
    char text[kAccumulatorSize] = {};
    size_t pos = 0;
};

// Runs without a NUL or a carriage return are copied whole; the next of each is looked for
// only once the copy has passed the last one found.
size_t StripNulCr(const char *in, size_t n, char *out, std::vector<uint32_t> *returns) {
    const char *p = in, *end = in + n;
    auto next = [&](char c) {
        const void *at = std::memchr(p, c, size_t(end - p));
        return at ? static_cast<const char *>(at) : end;
    };
    const char *cr = next('\r'), *nul = next('\0');
    size_t kept = 0;
    for (;;) {
        const char *stop = cr < nul ? cr : nul;
        std::memcpy(out + kept, p, size_t(stop - p));
        kept += size_t(stop - p);
        if (stop == end)
            break;
        p = stop + 1;
        if (stop == cr) {
            // A run of returns and NULs goes at once; it is one return that no line feed
            // follows, or a line end.
            while (p < end && (*p == '\r' || *p == '\0'))
                ++p;
            if (returns && (p == end || *p != '\n') &&
                (returns->empty() || returns->back() != kept))
                returns->push_back(uint32_t(kept));
            cr = next('\r');
        }
        if (nul < p)
            nul = next('\0');
    }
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

// The display gets what arrives through one mailbox: a read's pieces join the batch that is
// on its way while the display is busy, and an idle display is posted each read at once.
static BatchMailbox g_displayMail;
static BatchCredit g_displayCredit;
// Room for the batch the display is storing and the one gathering behind it, so the reads go
// on while the display works: a few milliseconds of a fast flood. A serial line never gets
// near it.
static constexpr uint64_t kMaxBytesInFlight = 512 * 1024;

// Waits while the display is that far behind; the stop flag ends the wait.
static void wait_for_display() {
    while (g_displayCredit.bytesInFlight.load() >= kMaxBytesInFlight && !g_link.stopFlag.load()) {
        g_displayCredit.consumed.reset();
        if (g_displayCredit.bytesInFlight.load() < kMaxBytesInFlight)
            break;
        g_displayCredit.consumed.wait(std::chrono::milliseconds(20));
    }
}

// The colours of a chunk added at `base` of the batch: where it joins text of another colour
// (the batch gathers reads, and a receive thread before this one may have left one), the change
// to its own goes first.
static void add_colours(AppendBatch &batch, size_t base, const ShownChunk &chunk) {
    if (base == 0) {
        batch.startAttr = chunk.startAttr;
    } else {
        const TextAttr end = batch.changes.empty() ? batch.startAttr : batch.changes.back().attr;
        if (chunk.startAttr != end)
            batch.changes.push_back({uint32_t(base), chunk.startAttr});
    }
    for (const AttrChange &c : chunk.changes)
        batch.changes.push_back({uint32_t(base + c.offset), c.attr});
}

// The chunk goes to the log as it is and to the display cut after each line feed.
static void route_to_display(const ShownChunk &chunk) {
    const std::string_view text = chunk.display;
    const size_t n = text.size();
    if (n == 0)
        return;
    if (!chunk.log.empty())
        LogWrite(chunk.log.data(), chunk.log.size());
    wait_for_display();
    bool post;
    {
        std::lock_guard hold(g_displayMail.lock);
        if (!g_displayMail.open) {
            g_displayMail.open = std::make_unique<AppendBatch>();
            g_displayMail.open->credit = &g_displayCredit;
        }
        AppendBatch &batch = *g_displayMail.open;
        const size_t base = batch.text.size();
        batch.text.append(text);
        add_colours(batch, base, chunk);
        size_t stamp = 0;
        for (size_t start = 0; start < n;) {
            // A stamp begins a line, and so a piece.
            while (stamp < chunk.stamps.size() && chunk.stamps[stamp] < start)
                ++stamp;
            if (stamp < chunk.stamps.size() && chunk.stamps[stamp] == start)
                batch.stamped.push_back(uint32_t(batch.ends.size()));
            const void *lf = std::memchr(text.data() + start, '\n', n - start);
            size_t end = lf ? size_t(static_cast<const char *>(lf) - text.data()) + 1 : n;
            batch.ends.push_back(uint32_t(base + end));
            start = end;
        }
        batch.endRead();
        batch.bytes += n;
        g_displayCredit.bytesInFlight.fetch_add(n);
        post = !g_displayMail.posted;
        g_displayMail.posted = true;
    }
    // A failed post (no display) leaves the batch here; it is dropped.
    if (post && !PostMailbox(g_app.display, &g_displayMail))
        g_displayMail.takeGathered();
}

// What a serial read has brought so far goes to the display while the read waits for the
// line to go quiet, as long as nothing is being captured: the echo of a key is shown at
// once, not a read time-out later. What a capture may claim stays for the read's end.
struct ShownSoFar {
    const char *raw;
    ShownText *text; // the display's escape, return and time state
    size_t shown = 0;
};

static void show_arrived(void *context, size_t got) {
    auto *s = static_cast<ShownSoFar *>(context);
    if (g_link.captureMode.load() != CAPTURE_NONE || g_link.stopFlag.load())
        return;
    const size_t from = std::exchange(s->shown, got);
    route_to_display(ShapeShownText(*s->text, s->raw + from, got - from));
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

// The receive thread of link number `linkNumber` ended without being asked to: marks the link
// down and tells the engine, which closes what is left and tries the name again.
static void report_drop(uint32_t linkNumber) {
    // A thread given up on at an earlier reopen says nothing about the link open now.
    if (linkNumber != g_link.openCount)
        return;
    g_link.linkDown = LINK_DOWN;
    Window engine = g_app.engine;
    PostMsg(engine, UM_LINKDROPPED, engine, linkNumber);
}

void ReceiveThread(LinkHandle link, uint32_t linkNumber) {
    CreateMessageQueue();
    {
        // A post an earlier thread left waiting may never be served (its window went away);
        // this thread posts afresh, and a post that finds the mailbox empty is harmless.
        std::lock_guard hold(g_displayMail.lock);
        g_displayMail.posted = false;
    }
    ShownText shown;
    auto raw = std::make_unique<char[]>(MAX_READ_LENGTH + 1);
    auto clean = std::make_unique<char[]>(MAX_READ_LENGTH + 1);
    Accumulator acc;
    for (;;) {
        const size_t asked = ReadLength();
        ShownSoFar early{raw.get(), &shown};
        const bool showing = g_link.captureMode.load() == CAPTURE_NONE;
        long got =
            g_link.port.read(link, raw.get(), asked, showing ? show_arrived : nullptr, &early);
        if (got < 0 || g_link.stopFlag)
            break;
        raw[size_t(got)] = 0;
        // The hex view shows every byte as it came, whatever becomes of it below.
        KeepRawBytes(raw.get(), size_t(got));
        // The read is routed as a whole, by the mode now, except what was shown already.
        const char *rest = raw.get() + early.shown;
        const size_t restLength = size_t(got) - early.shown;
        const uint32_t mode = g_link.captureMode.load();
        if (mode != CAPTURE_NONE)
            EndShownSequence(shown);
        // The captures get the bytes without NUL and CR, as they always have.
        const size_t n = mode == CAPTURE_NONE ? 0 : StripNulCr(rest, restLength, clean.get());
        switch (mode) {
        case CAPTURE_NONE: {
            route_to_display(ShapeShownText(shown, rest, restLength));
            // A serial read that returns short has met a quiet line: a carriage return held
            // back for the byte after it returns now. A socket's reads say nothing of quiet.
            if (got == 0 || (size_t(got) < asked && g_link.port.kind() == LINK_SERIAL))
                route_to_display(ReleaseHeldReturn(shown));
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
        report_drop(linkNumber);
    PostMsg(g_app.client, UM_RECEIVEENDED, 0, 0);
    DestroyMessageQueue();
    // A macro waiting for the debugger's reply would otherwise wait for reads that never come.
    g_link.replyArrived.post();
    g_link.receiveEnded.post();
}
