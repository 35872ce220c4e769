// The hex view's window and the rows it is fed from the raw ring.
#include "app/hex_view.h"

#include "core/app_state.h"
#include "core/client_messages.h"
#include "core/display_messages.h"
#include "core/raw_bytes.h"
#include "display/display_window.h"
#include "display/hex_rows.h"
#include "display/scrollback.h"
#include "resources/dialog_ids.h"
#include "resources/timer_ids.h"
#include "settings/user_profile.h"

#include <memory>
#include <string>
#include <vector>

namespace {
// The user-interface thread's alone.
struct HexView {
    Window display = 0;
    bool shown = false;
    uint64_t next = 0; // the offset of the first byte not yet in a row
};
HexView g_hex;

// As many rows as the display's ring keeps are filled when the view is shown.
constexpr uint64_t kFillBytes = uint64_t(kRingSlots - 1) * HEX_ROW_BYTES;
constexpr size_t kChunk = 64 * 1024;

// Each row its own piece: the ring starts a line only where a piece after a line feed does
// (as the receive thread cuts what it reads), and shows a line up to its first line feed.
void append(const std::string &rows) {
    if (rows.empty())
        return;
    auto batch = std::make_unique<AppendBatch>();
    for (size_t start = 0; start < rows.size();) {
        const size_t lf = rows.find('\n', start);
        const size_t end = lf == std::string::npos ? rows.size() : lf + 1;
        batch->add(std::string_view(rows).substr(start, end - start));
        start = end;
    }
    batch->endRead();
    SendOwned(g_hex.display, UM_APPENDBATCH, std::move(batch));
}

// Rows for what the ring holds from g_hex.next on: whole stretches, and with `whole` the
// bytes of the last one too.
void feed(bool whole) {
    std::vector<uint8_t> bytes(kChunk);
    for (;;) {
        uint64_t at = 0;
        const size_t n = ReadRawBytes(g_hex.next, bytes.data(), bytes.size(), &at);
        // Bytes the ring dropped before they were shown are gone: the rows go on after them.
        g_hex.next = at;
        std::string rows;
        const size_t taken = HexRows(at, std::span(bytes.data(), n), whole && n < kChunk, &rows);
        g_hex.next += taken;
        append(rows);
        if (n < kChunk)
            return;
    }
}
} // namespace

void CreateHexView(Window client) {
    g_hex.display = CreateWindow(DISPLAY_CLASS, client, client, ID_HEX_DISPLAY, 0);
    SendPlace(g_hex.display, Rect{}); // hidden until shown
}

void DestroyHexView() {
    WatchRawBytes(0, 0);
    const Window display = g_hex.display;
    g_hex = HexView{};
    DestroyWindow(display);
}

bool HexViewShown() {
    return g_hex.shown && g_hex.display;
}

void ShowHexView(Window client, bool shown) {
    if (!g_hex.display || shown == g_hex.shown)
        return;
    // Review belongs to the view it was entered in.
    if (g_app.reviewMode.load())
        SendSetReview(ShownDisplay(), false);
    g_hex.shown = shown;
    StopTimer(client, TID_HEX_QUIET);
    if (!shown) {
        WatchRawBytes(0, 0);
        return;
    }
    SendSetFontSize(g_hex.display, g_profile.displayFontSize);
    SendEraseAll(g_hex.display);
    const uint64_t end = RawBytesEnd(), begin = RawBytesBegin();
    g_hex.next = end - begin > kFillBytes ? end - kFillBytes : begin;
    WatchRawBytes(client, UM_RAWBYTES);
    feed(true);
}

Window ShownDisplay() {
    return HexViewShown() ? g_hex.display : g_app.display;
}

Window HiddenDisplay() {
    return HexViewShown() ? g_app.display : g_hex.display;
}

void HexViewMore(Window client) {
    RawBytesSeen();
    if (!HexViewShown())
        return;
    feed(false);
    // What waits for its stretch to fill is shown once the link has been quiet a moment.
    if (g_hex.next < RawBytesEnd())
        StartTimer(client, TID_HEX_QUIET, HEX_QUIET_MS);
    else
        StopTimer(client, TID_HEX_QUIET);
}

void HexViewQuiet(Window client) {
    StopTimer(client, TID_HEX_QUIET);
    if (HexViewShown())
        feed(true);
}
