// State of the debugger link and of the capture paths that the receive thread feeds.
#pragma once

#include "app/string_queue.h"
#include "platform/link_device.h"
#include "platform/thread.h"

#include <atomic>
#include <cstdint>

enum CaptureMode : uint32_t { CAPTURE_NONE = 0, CAPTURE_MACRO = 1, CAPTURE_DUMP = 2 };

constexpr uint32_t CAPTURE_TEXT_SIZE = 160000;
constexpr uint32_t DUMP_BYTES_SIZE = 32000;
constexpr uint32_t MAX_READ_LENGTH = 16384;
constexpr uint32_t RECEIVE_STACK_SIZE = 64000;

struct LinkState {
    std::atomic<LinkHandle> handle{0};
    std::atomic<uint8_t> kind{LINK_FILE};
    DeviceControlBlock dcb;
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
