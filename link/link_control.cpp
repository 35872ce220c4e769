// UM_OPENLINK, the shutdown close and the line programming.
#include "link/link_control.h"

#include "core/app_state.h"
#include "core/client_messages.h"
#include "core/engine_messages.h"
#include "core/link_state.h"
#include "link/link_reopen.h"
#include "link/receive_thread.h"
#include "settings/user_profile.h"

#include <algorithm>
#include <chrono>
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

// Written by the engine as an open fails, taken by the client as it shows the alert.
static std::mutex g_openFailureLock;
static std::string g_openFailure;

static void set_open_failure(std::string reason) {
    std::lock_guard lock(g_openFailureLock);
    g_openFailure = std::move(reason);
}

std::string TakeOpenFailureReason() {
    std::lock_guard lock(g_openFailureLock);
    return std::exchange(g_openFailure, std::string());
}

static uint16_t hundredths(int32_t value) {
    return uint16_t(std::clamp<int32_t>(value, 0, 65535));
}

// Closes the handle, which ends a read the receive thread is blocked in, and waits for it at
// most `limit`.
static void end_receive_thread(std::chrono::milliseconds limit) {
    auto start = std::chrono::steady_clock::now();
    g_link.stopFlag = 1;
    LinkHandle h = g_link.handle.exchange(0);
    if (h)
        LinkClose(h);
    bool ended = g_link.receiveEnded.wait(limit);
    // A thread that did not signal in time is forgotten; a new one replaces it.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        limit - (std::chrono::steady_clock::now() - start));
    if (!ended || !g_link.receiveThread.join(std::max(left, 0ms)))
        g_link.receiveThread.detach();
    g_link.receiveThread = Thread();
}

static void close_link(std::chrono::milliseconds limit) {
    if (g_link.receiveThread.valid()) {
        end_receive_thread(limit);
        g_link.stopFlag = 0;
        g_link.receiveEnded.reset();
    }
}

RequestAnswer HandleOpenLink(Window, MsgParam) {
    PublishLineSettings();
    CancelLinkReopen();
    close_link(kReceiveEndLimit);
    char name[sizeof g_profile.portName + 1];
    std::memcpy(name, g_profile.portName, sizeof g_profile.portName);
    name[sizeof g_profile.portName] = 0; // a stored name may lack its terminator
    std::string why;
    const bool opened = StartLink(name, nullptr, &why);
    set_open_failure(opened ? std::string() : why);
    if (!opened) {
        PostMsg(g_app.engine, UM_OPENFAILED, UM_OPENLINK, 0);
        return AnswerNow(0);
    }
    return AnswerNow(1);
}

bool StartLink(const char *name, void (*opened)(), std::string *why) {
    LinkKind kind = LINK_FILE;
    LinkHandle h = LinkOpen(name, &kind, why);
    if (!h)
        return false;
    g_link.handle = h;
    g_link.kind = kind;
    ++g_link.openCount;
    g_link.linkDown = LINK_UP;
    NoteOpenedLinkName(name);
    if (kind == LINK_SERIAL)
        ConfigureLine();
    if (opened)
        opened();
    g_link.receiveThread = Thread(RECEIVE_STACK_SIZE, ReceiveThread);
    return true;
}

void CloseDroppedLink() {
    // The thread has ended by itself, or is about to: the wait is short.
    close_link(kReceiveEndLimit);
    if (LinkHandle h = g_link.handle.exchange(0))
        LinkClose(h);
}

void CloseLinkForShutdown() {
    CancelLinkReopen();
    if (g_link.receiveThread.valid()) {
        end_receive_thread(kShutdownReceiveEndLimit);
        return;
    }
    if (LinkHandle h = g_link.handle.exchange(0))
        LinkClose(h);
}

void ConfigureLine() {
    LinkHandle h = g_link.handle;
    {
        std::lock_guard lock(g_link.dcbLock);
        DeviceControlBlock &d = g_link.dcb;
        SerialGetControlBlock(h, &d);
        d.writeTimeout = 100;
        d.readTimeout = hundredths(g_profile.comTimeout);
        d.handshakeFlags = uint8_t((d.handshakeFlags & 0x84) | 0x01);
        d.flowFlags = uint8_t((d.flowFlags & 0x20) | 0x40);
        d.timeoutFlags = uint8_t((d.timeoutFlags & ~0x07) | 0x02);
        SerialSetControlBlock(h, d);
    }
    SerialSetBitRate(h, uint32_t(g_profile.baudRate));
    SerialSetLineControl(h, uint8_t(g_profile.dataBits), uint8_t(g_profile.parity),
                         uint8_t(g_profile.stopBits));
    SerialSetModemLines(h, 0x03, 0xFF);
}
