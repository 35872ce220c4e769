// Where the help window opens: arithmetic on desktop rectangles, apart from the window system
// so every case of screen and frame can be tried.
#include "platform/ui/desktop.h"

#include <algorithm>

// The window's position keeps it inside [low, low + room): centred on `centre` where that
// fits, else against the nearer edge (the low one when it is larger than the room).
static int32_t place_span(int32_t centre, int32_t size, int32_t low, int32_t room) {
    return std::clamp(centre - size / 2, low, std::max(low, low + room - size));
}

DesktopRect PlaceHelpWindow(const DesktopRect &frame, const DesktopRect &free, DesktopRect want,
                            const FrameWidths &widths) {
    const int32_t extraW = widths.left + widths.right, extraH = widths.top + widths.bottom;
    const int32_t width = std::max<int32_t>(0, std::min(want.width, free.width - extraW)) + extraW;
    const int32_t height =
        std::max<int32_t>(0, std::min(want.height, free.height - extraH)) + extraH;
    return DesktopRect{place_span(frame.x + frame.width / 2, width, free.x, free.width),
                       place_span(frame.y + frame.height / 2, height, free.y, free.height), width,
                       height};
}
