// The link's life: UM_OPENLINK, the line programming, the receive thread's start and end, the
// drop and its timed tries, the notices of both, and the shutdown close.
#include "link/link_session.h"

#include "core/app_state.h"
#include "core/client_messages.h"
#include "core/display_messages.h"
#include "core/engine_messages.h"
#include "core/link_state.h"
#include "core/log_file.h"
#include "core/shown_line.h"
#include "link/receive_thread.h"
#include "resources/timer_ids.h"
#include "settings/preferences.h"
#include "settings/user_profile.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>

using namespace std::chrono_literals;

constexpr auto kReceiveEndLimit = 12000ms;
// At shutdown the log must still be closed and the settings saved within the shutdown
// watchdog's 16000 ms, so the wait is shorter; a receive thread that does not end in that
// time (blocked in a log write to a FIFO nobody reads) is left behind.
constexpr auto kShutdownReceiveEndLimit = 5000ms;

// The engine thread's alone.
static ReopenPolicy g_reopen;

// Why an open failed, and why the link dropped: written by the engine, read by the client
// as it shows the alert.
struct Reasons {
    std::mutex lock;
    std::string openFailure;     // taken once
    std::string lastOpenFailure; // kept until the next open works, for the status line
    std::string drop;
};
static Reasons g_reasons;

static void set_open_failure(bool opened, std::string reason) {
    std::lock_guard lock(g_reasons.lock);
    g_reasons.lastOpenFailure = opened           ? std::string()
                                : reason.empty() ? "it did not open"
                                                 : reason;
    g_reasons.openFailure = std::move(reason);
}

std::string LastOpenFailure() {
    std::lock_guard lock(g_reasons.lock);
    return g_reasons.lastOpenFailure;
}

std::string TakeOpenFailureReason() {
    std::lock_guard lock(g_reasons.lock);
    return std::exchange(g_reasons.openFailure, std::string());
}

static void note_drop_reason(std::string why) {
    std::lock_guard lock(g_reasons.lock);
    g_reasons.drop = std::move(why);
}

std::string DroppedLinkReason() {
    std::lock_guard lock(g_reasons.lock);
    return g_reasons.drop;
}

// A line of Zelvon's own among the debugger's output, in the display and the log, on a line of
// its own; in the file at once.
static void show_notice(const std::string &text) {
    ShowOwnText(text, text);
    LogFlushIfPending();
}

void ShowZelvonLine(const std::string &line) {
    show_notice(line);
}

// A telnet link's notice, from the receive thread as it parts what the server sent.
static void show_link_notice(const std::string &line) {
    ShowZelvonLine(line);
}

static void set_condition(uint32_t condition) {
    g_link.linkDown = condition;
    PostMsg(g_app.client, UM_STATUS);
}

// Asks the receive thread to end, closes the port (which ends a read the thread is blocked
// in, once no write uses the handle) and waits for the thread at most `limit`. Whatever the
// thread was doing, the port is empty afterwards.
static void end_link(std::chrono::milliseconds limit) {
    if (!g_link.receiveThread.valid()) {
        g_link.port.close();
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    g_link.stopFlag = 1;
    g_link.port.close();
    const bool ended = g_link.receiveEnded.wait(limit);
    // A thread that did not signal in time is forgotten; a new one replaces it.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        limit - (std::chrono::steady_clock::now() - start));
    if (!ended || !g_link.receiveThread.join(std::max(left, 0ms)))
        g_link.receiveThread.detach();
    g_link.receiveThread = Thread();
}

// The close before an open, or after a drop: the next receive thread starts afresh.
static void close_link() {
    const bool hadThread = g_link.receiveThread.valid();
    end_link(kReceiveEndLimit);
    if (hadThread) {
        g_link.stopFlag = 0;
        g_link.receiveEnded.reset();
    }
}

// Opens `name`, programs the line when it is a serial device and starts the receive thread;
// false (and nothing started) when the name does not open. The port must be empty. A link
// opened again says so in the display before its receive thread starts, so the notice
// stands before what the debugger says next.
static bool start_link(const std::string &name, bool again, std::string *why) {
    g_link.port.setNoticeSink(show_link_notice);
    if (!g_link.port.open(name.c_str(), why))
        return false;
    const uint32_t number = ++g_link.openCount;
    g_link.linkDown = LINK_UP;
    g_reopen.opened(name);
    // A telnet link's server takes the line's settings too (RFC 2217), once it agrees.
    if (g_link.port.programsLine())
        ConfigureLine();
    if (again)
        show_notice("--- The link to " + name + " is open again ---\n");
    const LinkHandle taken = g_link.port.handle(); // only this thread opens and closes it
    g_link.receiveThread =
        Thread(RECEIVE_STACK_SIZE, [taken, number] { ReceiveThread(taken, number); });
    return true;
}

RequestAnswer HandleOpenLink(Window, MsgParam) {
    PublishLineSettings();
    CancelLinkReopen();
    close_link();
    char name[sizeof g_profile.portName + 1];
    std::memcpy(name, g_profile.portName, sizeof g_profile.portName);
    name[sizeof g_profile.portName] = 0; // a stored name may lack its terminator
    std::string why;
    const bool opened = start_link(name, false, &why);
    set_open_failure(opened, opened ? std::string() : why);
    if (!opened) {
        PostMsg(g_app.engine, UM_OPENFAILED, UM_OPENLINK, 0);
        return AnswerNow(0);
    }
    return AnswerNow(1);
}

RequestAnswer HandleLinkDropped(Window, MsgParam openCount) {
    // A link opened since has its own receive thread; this drop is not its business.
    if (uint32_t(openCount) != g_link.openCount)
        return AnswerNow(0);
    // Once closed, the handle no longer tells why its stream ended.
    note_drop_reason(g_link.port.readFailure());
    // The thread has ended by itself, or is about to: the wait is short.
    close_link();
    if (g_preferences.reopenLink != REOPEN_ON || g_app.closing)
        return AnswerNow(0);
    // The unfinished line before the drop stays as it was; what comes after the reopen begins
    // a line of its own.
    show_notice("--- The link to " + g_reopen.name() +
                " closed; Zelvon opens it again when it is back ---\n");
    StartTimer(g_app.engine, TID_LINK_REOPEN, g_reopen.dropped(std::chrono::steady_clock::now()));
    set_condition(LINK_REOPENING);
    return AnswerNow(0);
}

void OnLinkReopenTimer(Window engine) {
    StopTimer(engine, TID_LINK_REOPEN);
    if (!g_reopen.pending() || g_app.closing)
        return;
    if (g_preferences.reopenLink != REOPEN_ON) {
        CancelLinkReopen();
        return;
    }
    const std::string name = g_reopen.name(); // start_link notes the name it opens
    if (start_link(name, true, nullptr)) {
        g_reopen.reopened(std::chrono::steady_clock::now());
        PostMsg(g_app.client, UM_STATUS);
        return;
    }
    StartTimer(engine, TID_LINK_REOPEN, g_reopen.tryFailed());
}

void CancelLinkReopen() {
    if (!g_reopen.cancel())
        return;
    if (Window engine = g_app.engine)
        StopTimer(engine, TID_LINK_REOPEN);
    if (g_link.linkDown == LINK_REOPENING)
        set_condition(LINK_DOWN);
}

const char *LinkStatusText() {
    switch (g_link.linkDown.load()) {
    case LINK_DOWN: return "Link down";
    case LINK_REOPENING: return "Link down, reopening";
    default: return "";
    }
}

void CloseLinkForShutdown() {
    CancelLinkReopen();
    end_link(kShutdownReceiveEndLimit);
}

void ConfigureLine() {
    g_link.port.programLine({.readTimeout = g_profile.comTimeout,
                             .bitRate = uint32_t(g_profile.baudRate),
                             .dataBits = uint8_t(g_profile.dataBits),
                             .parity = uint8_t(g_profile.parity),
                             .stopBits = uint8_t(g_profile.stopBits)});
}
