// Window timer ids and their periods; each id is private to the window that starts it.
#pragma once

#include <cstdint>

// Display window: auto-scroll while a mark is dragged beyond the window's edge.
constexpr uint32_t TID_AUTOSCROLL = 128;
constexpr uint32_t AUTOSCROLL_PERIOD_MS = 150;
// Display window: appends arrive far faster than the screen refreshes, so their scrolling
// and painting is gathered and done at most once per tick.
constexpr uint32_t TID_REPAINT = 129;
constexpr uint32_t REPAINT_PERIOD_MS = 16;
// Engine object window: the end of a dump capture on a pipe link.
constexpr uint32_t TID_DUMP_CAPTURE = 381;
constexpr uint32_t DUMP_CAPTURE_PERIOD_MS = 3000;
// Client window: the shutdown watchdog.
constexpr uint32_t TID_SHUTDOWN_WATCHDOG = 383;
constexpr uint32_t SHUTDOWN_WATCHDOG_MS = 16000;
