// The command line that Enter hands from the client to the engine with its UM_SENDLINE.
#include "app/entry_line.h"

#include "core/app_state.h"
#include "platform/ui/window.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

namespace {
// A line the debugger does not echo (or a search) still shows the emptied field this soon.
constexpr uint32_t kClearShownWithinMs = 30;

// Filled by the client while it is enabled, emptied by the engine's request: never both.
char g_line[kEntryLineSize];
size_t g_length = 0;
std::atomic<bool> g_handedOver{false};
} // namespace

void HandOverEntryLine() {
    g_length = GetWindowText(g_app.entry, g_line, sizeof g_line);
    g_handedOver.store(true, std::memory_order_release);
}

void ClearEntryLine() {
    // Shown emptied with the echo of the line, not in a paint of its own that the echo would
    // wait behind.
    SetWindowTextWithNextPaint(g_app.entry, "", kClearShownWithinMs);
}

size_t TakeEntryLine(char *buf, size_t size) {
    if (size == 0)
        return 0;
    if (!g_handedOver.load(std::memory_order_acquire))
        return TakeWindowText(g_app.entry, buf, size);
    size_t n = std::min(g_length, size - 1);
    std::memcpy(buf, g_line, n);
    buf[n] = '\0';
    g_handedOver.store(false, std::memory_order_release);
    return n;
}
