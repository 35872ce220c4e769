// The macro host's handlers. All but MacroPush and MacroQueued run on the engine thread
// inside the interpreter; those two are called by the run's data-queue service while the
// engine thread waits for their answer.
#include "macro/macro_handlers.h"

#include "core/link_state.h"
#include "core/shown_line.h"
#include "platform/os/thread.h"
#include "settings/user_profile.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>

using Clock = std::chrono::steady_clock;

std::string_view MacroSubcommand(std::string_view) {
    return "0";
}

uint32_t MacroGetLine(size_t argc, std::string *value) {
    if (argc != 0)
        return 40;
    value->clear();
    // Only the launch lowers the event: after the first captured line this never waits.
    if (!g_link.lineAvailable.wait(std::chrono::milliseconds(kGetLineWaitMs)))
        return 0;
    // The receive thread appends under the same lock, so the head is read and removed whole.
    std::lock_guard lock(g_link.captureLock);
    if (StringQueueNode *head = g_link.captureQueue.head) {
        value->assign(head->text);
        StringQueueRemove(&g_link.captureQueue, head);
    }
    return 0;
}

void MacroSay(std::string_view text) {
    // Built to the text's own length, so long lines are not cut. NUL bytes cannot travel in
    // the display's strings; they are left out of the log too, which keeps the two alike.
    std::string line;
    line.reserve(text.size() + 1);
    for (char c : text)
        if (c != '\0')
            line.push_back(c);
    line.push_back('\n');
    // The display shows a line up to its line feed, so a text with line feeds of its own is
    // shown as one display line per piece, as the log will read.
    size_t start = 0;
    while (start < line.size()) {
        size_t end = line.find('\n', start) + 1;
        const std::string_view piece(line.data() + start, end - start);
        ShowOwnText(piece, piece);
        start = end;
    }
}

void MacroTerminalRead(std::string *line) {
    line->clear();
}

uint32_t MacroQueued() {
    std::lock_guard lock(g_link.captureLock);
    return g_link.captureQueue.count;
}

// The quiet time that ends a reply: the capture read time-out, the same one that tells a
// serial line's reads apart.
static std::chrono::milliseconds quiet_time() {
    uint32_t hundredths = std::clamp<uint32_t>(g_profile.comSpecialTimeout, 1, 1000);
    return std::chrono::milliseconds(hundredths * 10);
}

static std::chrono::milliseconds left_until(Clock::time_point deadline) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
}

// A serial line's read ends only after the line was quiet for the read time-out, so two
// completed reads mean the debugger has begun its reply and paused. When the second of them
// still brought data the reply goes on; the wait then lasts until a read brings nothing.
static void wait_for_serial_reply(Clock::time_point deadline) {
    if (!g_link.replyArrived.wait(left_until(deadline)))
        return;
    while (g_link.macroLastRead.load() != 0 && g_link.receiveThread.running()) {
        auto slice = std::min(quiet_time(), left_until(deadline));
        if (slice.count() <= 0)
            return;
        SleepMs(unsigned(slice.count()));
    }
}

// A pipe has no read time-out: a read returns whatever has arrived, so a whole reply may come
// in one read, or two reads may pass before the echo is complete. Its reply is taken as
// complete once something has arrived and then nothing for the quiet time.
static void wait_for_pipe_reply(Clock::time_point deadline) {
    constexpr auto kPoll = std::chrono::milliseconds(20);
    uint32_t seen = g_link.macroReadCount.load();
    auto lastChange = Clock::now();
    while (g_link.receiveThread.running()) {
        auto slice = std::min(kPoll, left_until(deadline));
        if (slice.count() <= 0)
            return;
        SleepMs(unsigned(slice.count()));
        uint32_t reads = g_link.macroReadCount.load();
        if (reads != seen) {
            seen = reads;
            lastChange = Clock::now();
        } else if (reads > 0 && Clock::now() - lastChange >= quiet_time()) {
            return;
        }
    }
}

// Bounded as a whole; it ends at once when no receive thread is there to count reads, and
// the receive thread raises the reply event as it ends.
static void wait_for_reply(Clock::time_point deadline) {
    if (!g_link.receiveThread.running())
        return;
    if (g_link.port.kind() == LINK_PIPE)
        wait_for_pipe_reply(deadline);
    else
        wait_for_serial_reply(deadline);
}

void MacroPush(std::string_view text) {
    if (text.empty())
        return;
    auto deadline = Clock::now() + std::chrono::milliseconds(kReplyLimitMs);
    g_link.macroReadCount = 0;
    g_link.replyArrived.reset();
    // Write failures are the macro's to notice (its getline finds nothing); no alert.
    LinkSend(text.data(), text.size());
    // Ctrl+C breaks in at once; a carriage return after it would be a command of its own.
    if (text.find('\x03') == std::string_view::npos)
        LinkSend("\r", 1);
    wait_for_reply(deadline);
}
