// The reopening of a dropped link: the drop notice, the timed tries, the notice of success.
#include "link/link_reopen.h"

#include "core/app_state.h"
#include "core/client_messages.h"
#include "core/display_messages.h"
#include "core/engine_messages.h"
#include "core/link_state.h"
#include "core/log_file.h"
#include "link/link_control.h"
#include "link/shown_text.h"
#include "platform/os/link_device.h"
#include "resources/timer_ids.h"
#include "settings/preferences.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

// The engine thread's alone.
struct Reopen {
    bool pending = false;
    uint32_t pauseMs = LINK_REOPEN_FIRST_MS;
    // When the last try succeeded: a link that drops again soon after (a device that opens but
    // hangs up at once) goes on with the pause it had reached rather than the first one.
    std::chrono::steady_clock::time_point reopenedAt{};
    std::string name; // as the link was opened: a device that comes back elsewhere stays shut
};
static Reopen g_reopen;

// A line of Zelvon's own among the debugger's output, in the display and the log.
static void show_notice(const std::string &text) {
    char *copy = static_cast<char *>(std::malloc(text.size() + 1));
    std::memcpy(copy, text.c_str(), text.size() + 1);
    if (!SendMsg(g_app.display, UM_APPENDTEXT, reinterpret_cast<MsgParam>(copy)))
        std::free(copy);
    if (LogIsOpen())
        LogWriteText(text.c_str());
}

// Why the link dropped, kept from the engine's handling of the drop for the alert that a
// line sent while it is down raises on the user-interface thread.
static std::mutex g_dropReasonLock;
static std::string g_dropReason;

static void note_drop_reason(std::string why) {
    std::lock_guard lock(g_dropReasonLock);
    g_dropReason = std::move(why);
}

std::string DroppedLinkReason() {
    std::lock_guard lock(g_dropReasonLock);
    return g_dropReason;
}

static void set_condition(uint32_t condition) {
    g_link.linkDown = condition;
    PostMsg(g_app.client, UM_STATUS);
}

void NoteOpenedLinkName(const char *name) {
    g_reopen.name = name;
}

void NoteLinkDropped(uint32_t openCount) {
    // A thread given up on at an earlier reopen says nothing about the link open now.
    if (openCount != g_link.openCount)
        return;
    g_link.linkDown = LINK_DOWN;
    Window engine = g_app.engine;
    PostMsg(engine, UM_LINKDROPPED, engine, openCount);
}

RequestAnswer HandleLinkDropped(Window, MsgParam openCount) {
    // A link opened since has its own receive thread; this drop is not its business.
    if (uint32_t(openCount) != g_link.openCount)
        return AnswerNow(0);
    // Once closed, the handle no longer tells why its stream ended.
    note_drop_reason(LinkReadFailure(g_link.handle.load()));
    CloseDroppedLink();
    if (g_preferences.reopenLink != REOPEN_ON || g_app.closing)
        return AnswerNow(0);
    // The unfinished line before the drop stays as it was; what comes after the reopen begins
    // a line of its own.
    show_notice(std::string(ShownLineOpen() ? "\n" : "") + "--- The link to " + g_reopen.name +
                " closed; Zelvon opens it again when it is back ---\n");
    ClearShownLine();
    g_reopen.pending = true;
    const bool soon = std::chrono::steady_clock::now() - g_reopen.reopenedAt <
                      std::chrono::milliseconds(LINK_REOPEN_LONGEST_MS);
    g_reopen.pauseMs =
        soon ? std::min(g_reopen.pauseMs * 2, LINK_REOPEN_LONGEST_MS) : LINK_REOPEN_FIRST_MS;
    StartTimer(g_app.engine, TID_LINK_REOPEN, g_reopen.pauseMs);
    set_condition(LINK_REOPENING);
    return AnswerNow(0);
}

void OnLinkReopenTimer(Window engine) {
    StopTimer(engine, TID_LINK_REOPEN);
    if (!g_reopen.pending || g_app.closing)
        return;
    if (g_preferences.reopenLink != REOPEN_ON) {
        CancelLinkReopen();
        return;
    }
    // The notice goes before the receive thread starts, so it stands before what the
    // debugger says next.
    const std::string name = g_reopen.name; // StartLink notes the name it opens
    if (StartLink(name.c_str(), [] {
            show_notice("--- The link to " + g_reopen.name + " is open again ---\n");
        })) {
        g_reopen.pending = false;
        g_reopen.reopenedAt = std::chrono::steady_clock::now();
        PostMsg(g_app.client, UM_STATUS);
        return;
    }
    g_reopen.pauseMs = std::min(g_reopen.pauseMs * 2, LINK_REOPEN_LONGEST_MS);
    StartTimer(engine, TID_LINK_REOPEN, g_reopen.pauseMs);
}

void CancelLinkReopen() {
    g_reopen.reopenedAt = {}; // the user's own open starts afresh
    if (!g_reopen.pending)
        return;
    g_reopen.pending = false;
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
