// The window handles and flags of the running program, shared by its three threads.
#pragma once

#include "core/string_queue.h"
#include "platform/ui/frame.h"
#include "platform/ui/window.h"

#include <atomic>
#include <cstdint>

struct AppState {
    Window frame = 0;
    Window client = 0;
    Window display = 0;
    Window entry = 0;
    Window statusLine = 0; // under the display, the client's alone
    Window structListDialog = 0;
    Window printDialog = 0;
    std::atomic<Window> engine{0}; // the engine's object window, once it exists

    // Flags of the client; written on the user-interface thread, read by the engine.
    std::atomic<uint32_t> busy{0};
    std::atomic<uint32_t> startupComplete{0};
    std::atomic<uint32_t> closing{0};
    std::atomic<uint32_t> reviewMode{0};
    std::atomic<uint32_t> directMode{0};
    uint32_t pausePresses = 0;
    int32_t entryTextHeight = 0;
    int32_t screenWidth = 0, screenHeight = 0;
    // Every screen of the desktop, for a saved placement on one beside the primary.
    ScreenArea screens[8];
    size_t screenCount = 0;
    bool helpAvailable = false;

    // Command history: appended by the engine while the client is disabled, walked by the
    // client's recall while it is enabled, so it needs no lock.
    StringQueue history;
    StringQueueNode *historyCursor = nullptr;
};

extern AppState g_app;
