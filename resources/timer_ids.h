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
// Display window: a flood moves the scroll bar at most once a tick, not once a line.
constexpr uint32_t TID_SCROLLBAR = 130;
constexpr uint32_t SCROLLBAR_PERIOD_MS = 50;
// Engine object window: the end of a dump capture on a pipe link, which has no read time-out.
constexpr uint32_t TID_DUMP_CAPTURE = 381;
constexpr uint32_t DUMP_PIPE_CAPTURE_MS = 3000;
// Engine object window: the bound of a dump capture on any other link, where only a quiet
// line ends it; a debugger that never answers would otherwise leave the client disabled.
constexpr uint32_t TID_DUMP_ANSWER_LIMIT = 385;
constexpr uint32_t DUMP_ANSWER_LIMIT_MS = 10000;
// Client window: how long a note such as "Not found" stays in the title-bar status.
constexpr uint32_t TID_STATUS_NOTE = 386;
constexpr uint32_t STATUS_NOTE_MS = 3000;
// Engine object window: the next try to open a link that dropped; the pause grows with each
// failed try (link/reopen_policy.h).
constexpr uint32_t TID_LINK_REOPEN = 388;
// Client window: a request refuses input at once, but the disabled look is shown only when it
// is still running after this long; most end within a few milliseconds, and greying the
// window and the menu bar for them would only flicker and hold up the echo of the line.
constexpr uint32_t TID_BUSY_LOOK = 384;
constexpr uint32_t BUSY_LOOK_DELAY_MS = 120;
// Client window: the shutdown watchdog.
constexpr uint32_t TID_SHUTDOWN_WATCHDOG = 383;
constexpr uint32_t SHUTDOWN_WATCHDOG_MS = 16000;
// The client's: the hex view shows a row's bytes that arrived when the link has been quiet
// this long, before the row's 16 bytes are all there.
constexpr uint32_t TID_HEX_QUIET = 389;
constexpr uint32_t HEX_QUIET_MS = 150;
