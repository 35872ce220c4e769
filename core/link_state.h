// The debugger link as every subsystem sees it: the open handle, sending, the capture mode
// and the capture paths that the receive thread feeds.
#pragma once

#include "core/string_queue.h"
#include "platform/os/link_device.h"
#include "platform/os/thread.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

// The link as the title status tells it.
enum LinkCondition : uint32_t { LINK_UP = 0, LINK_DOWN = 1, LINK_REOPENING = 2 };

enum CaptureMode : uint32_t { CAPTURE_NONE = 0, CAPTURE_MACRO = 1, CAPTURE_DUMP = 2 };

constexpr uint32_t CAPTURE_TEXT_SIZE = 160000;
constexpr uint32_t DUMP_BYTES_SIZE = 32000;
constexpr uint32_t MAX_READ_LENGTH = 16384;
constexpr uint32_t RECEIVE_STACK_SIZE = 64000;

struct LinkState {
    std::atomic<LinkHandle> handle{0};
    std::atomic<uint8_t> kind{LINK_FILE};
    // One more at every successful open: what a debugger was told once per connection is
    // told again after a reconnect.
    std::atomic<uint32_t> openCount{0};
    // LINK_DOWN from the receive thread that ended by itself; LINK_REOPENING while the engine
    // tries the name again; LINK_UP at every successful open.
    std::atomic<uint32_t> linkDown{LINK_UP};
    // The engine and the receive thread (at the end of a dump) both rewrite the saved control
    // block; the last writer wins, but neither sees a half-written block.
    Mutex dcbLock;
    DeviceControlBlock dcb;
    // The settings the receive thread and a capture switch read while a dialog on the
    // user-interface thread may be rewriting the record: its writers publish them here.
    std::atomic<int32_t> readTimeout{10};  // hundredths of a second, CAPTURE_NONE
    std::atomic<int32_t> dumpTimeout{100}; // hundredths of a second, the other modes
    std::atomic<int32_t> readLength{512};
    Thread receiveThread;
    std::atomic<uint32_t> stopFlag{0};
    std::atomic<uint32_t> captureMode{CAPTURE_NONE};
    std::atomic<uint32_t> macroReadCount{0};
    // Bytes the latest read brought in CAPTURE_MACRO mode: 0 says the line went quiet.
    std::atomic<uint32_t> macroLastRead{0};

    // Allocated once by the engine at start-up; the text buffer is written only by the
    // receive thread while capturing a dump, read by the engine after UM_FORMATDUMP.
    char *captureText = nullptr;
    std::atomic<uint32_t> captureFill{0};
    uint8_t *dumpBytes = nullptr;

    RecursiveMutex captureLock;
    StringQueue captureQueue; // lock = &captureLock once the engine has started
    EventSem receiveEnded;
    EventSem lineAvailable;
    EventSem replyArrived;
    // Break (Ctrl+Break, Ctrl+C) pressed while a request keeps the client disabled; a running
    // macro forwards it to the debugger at once.
    EventSem breakRequest;
};

extern LinkState g_link;

// Stores the capture mode and installs its read time-out on a serial line; returns 1.
uint32_t SetCaptureMode(uint32_t mode);
// Writes the whole buffer to the link in one write; false on any error or without a link.
bool LinkSend(const void *data, size_t n);
// The record's read time-outs (hundredths of a second) and read length, as the link uses them.
void PublishLineTimings(int32_t comTimeout, int32_t comSpecialTimeout, int32_t bufferLength);
// The read length in force, clamped to what the receive thread's buffer holds.
size_t ReadLength();
