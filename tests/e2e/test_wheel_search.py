#!/usr/bin/env python3
"""End-to-end: the mouse wheel and the scroll bar beside the display, and searches one can
see: the wheel enters review mode and moves three lines a notch, the scroll bar's thumb
follows PgUp, a found line is highlighted until the next key, and a failed search shows
"Not found" in the title status for a few seconds."""

import sys
import time

sys.dont_write_bytecode = True  # keep the source tree clean when run from CI
import e2e_more as more  # noqa: E402
import harness  # noqa: E402

FLOOD = 200


def start_with_flood(c, s):
    """Zelvon on the simulator with the answer of flood 200 and its prompt on the screen."""
    port = s.start_sim("pty")
    work = s.work_dir()
    s.set_profile(work, portName=port)
    app = s.start_app(work)
    app.wait_window()
    time.sleep(0.5)
    sent = more.send_line(s, app, f"flood {FLOOD}", b"")
    geometry = app.geometry()
    # The flood is over once two screenshots a moment apart agree.
    last = [None]

    def still():
        now = more.display_pixels(s, geometry, "flood")
        same = now == last[0]
        last[0] = now
        return same
    harness.wait_until("the flood to end", still, 20, 0.3)
    c.check(True, f"flood {FLOOD} is shown")
    return app, sent, geometry


def row_pitch(rows):
    """The row height: the commonest distance between the tops of the display's text rows."""
    bands = more.text_bands(rows)
    gaps = [b[0] - a[0] for a, b in zip(bands, bands[1:])]
    if len(gaps) < 5:
        raise harness.HarnessError(f"too few text rows to measure: {bands}")
    return max(set(gaps), key=gaps.count)


def moved_down_by(before, after, dy, right=400):
    """Whether `after` shows the text of `before` dy pixel rows lower (columns 0..right)."""
    height = len(before)
    if dy <= 0 or dy >= height:
        return False
    same = sum(1 for y in range(height - dy) if after[y + dy][:right] == before[y][:right])
    return same >= (height - dy) * 0.95


def case_wheel(c, s):
    app, sent, geometry = start_with_flood(c, s)
    # Start from a whole repaint (review mode left), which every later picture is compared
    # with, rather than from what the flood's painting happened to leave.
    app.key("Prior")
    more.wait_title(s, app, more.title_status(review=True), "review mode")
    app.key("Escape")
    more.wait_title(s, app, more.title_status(), "review mode to end")
    time.sleep(0.3)
    before = more.display_pixels(s, geometry, "wheel-0")
    pitch = row_pitch(before)
    _, _, width, height = geometry
    # Over the middle of the display's text.
    more.pointer(s, app, geometry, width // 3, len(before) // 2, "click 4")
    want = more.title_status(review=True)
    c.equal(more.wait_title(s, app, want, "review mode"), want,
            "a notch of the wheel up enters review mode")
    time.sleep(0.3)
    one = more.display_pixels(s, geometry, "wheel-1")
    c.check(moved_down_by(before, one, 3 * pitch),
            f"the text moved down by three rows ({3 * pitch} pixels): three lines back")
    more.pointer(s, app, geometry, width // 3, len(before) // 2, "click 4")
    time.sleep(0.3)
    two = more.display_pixels(s, geometry, "wheel-2")
    c.check(moved_down_by(one, two, 3 * pitch), "another notch: three lines further back")
    more.pointer(s, app, geometry, width // 3, len(before) // 2, "click 5")
    time.sleep(0.3)
    c.check(more.display_pixels(s, geometry, "wheel-3") == one,
            "a notch down comes three lines forward again")
    more.pointer(s, app, geometry, width // 3, len(before) // 2, "click 5")
    want = more.title_status()
    c.equal(more.wait_title(s, app, want, "review mode to end"), want,
            "back at the newest line the wheel leaves review mode")
    time.sleep(0.3)
    c.check(more.display_pixels(s, geometry, "wheel-4") == before,
            "the display shows the newest lines again")
    got = more.send_line(s, app, "r", sent)
    c.equal(got[len(sent):], b"r\r", "the command line still types to the debugger")
    harness.close_app(c, app)


def thumb(rows, x):
    """(top, bottom) of the scroll bar's thumb in pixel column x: the longest run of pixels
    that differ from the column's commonest shade (the trough), arrows at the ends left out."""
    column = [row[x] for row in rows]
    trough = max(set(column), key=column.count)
    skip = 20
    best = (0, -1)
    top = None
    for y in range(skip, len(column) - skip):
        inked = abs(column[y] - trough) > 6
        if inked and top is None:
            top = y
        if (not inked or y == len(column) - skip - 1) and top is not None:
            end = y - 1 if not inked else y
            if end - top > best[1] - best[0]:
                best = (top, end)
            top = None
    if best[1] < best[0]:
        raise harness.HarnessError(f"no scroll-bar thumb in column {x}")
    return best


def case_scroll_bar(c, s):
    app, sent, geometry = start_with_flood(c, s)
    _, _, width, _ = geometry
    x = width - 6
    at_end = thumb(more.display_pixels(s, geometry, "bar-0"), x)
    rows = len(more.display_pixels(s, geometry, "bar-0b"))
    length = at_end[1] - at_end[0] + 1
    c.check(at_end[1] > rows - 40, f"at the newest line the thumb is at the bottom ({at_end})")
    c.check(length < rows // 2, f"the thumb is the window's share of the ring ({length} of "
            f"{rows} pixels for some {FLOOD} lines)")
    app.key("Prior")
    want = more.title_status(review=True)
    more.wait_title(s, app, want, "review mode")
    time.sleep(0.3)
    paged = thumb(more.display_pixels(s, geometry, "bar-1"), x)
    c.check(abs((at_end[0] - paged[0]) - length) <= 3,
            f"PgUp moves the thumb up by its own length, a page ({at_end} to {paged})")
    app.key("Prior")
    time.sleep(0.3)
    twice = thumb(more.display_pixels(s, geometry, "bar-2"), x)
    c.check(abs((paged[0] - twice[0]) - length) <= 3,
            f"a second PgUp one more page ({paged} to {twice})")
    app.key("Next")
    app.key("Next")
    want = more.title_status()
    c.equal(more.wait_title(s, app, want, "review mode to end"), want, "PgDn back to the end")
    time.sleep(0.3)
    c.equal(thumb(more.display_pixels(s, geometry, "bar-3"), x), at_end,
            "the thumb is back at the bottom")

    # Dragging the thumb to the top reviews the oldest lines.
    centre = (at_end[0] + at_end[1]) // 2
    more.pointer(s, app, geometry, x, centre, "mousedown 1")
    more.pointer(s, app, geometry, x, centre - (rows // 4))
    more.pointer(s, app, geometry, x, 5, "mouseup 1")
    want = more.title_status(review=True)
    c.equal(more.wait_title(s, app, want, "review mode"), want,
            "dragging the thumb up enters review mode")
    time.sleep(0.3)
    top = thumb(more.display_pixels(s, geometry, "bar-4"), x)
    c.check(top[0] < 40, f"the thumb follows to the top ({top})")
    app.key("Escape")
    c.equal(more.wait_title(s, app, more.title_status(), "review mode to end"),
            more.title_status(), "Esc leaves review mode")
    harness.close_app(c, app)


def background_right(rows, row_from_bottom, pitch):
    """The shade right of a short line's text on a display row, counted from the lowest."""
    y = len(rows) - 1 - row_from_bottom * pitch - pitch // 2
    return rows[y][len(rows[y]) * 3 // 4]


def case_search(c, s):
    app, sent, geometry = start_with_flood(c, s)
    pitch = row_pitch(more.display_pixels(s, geometry, "search-0"))
    app.type_text("/nosuchtext")
    app.key("Return")
    want = more.title_status() + "  Not found"
    c.equal(more.wait_title(s, app, want, "Not found"), want,
            "a failed search shows Not found in the title status")
    want = more.title_status()
    started = time.monotonic()
    c.equal(more.wait_title(s, app, want, "the note to go", timeout=10), want,
            "and it goes by itself")
    c.check(time.monotonic() - started < 6, "after a few seconds")

    # A search that finds: the line is on the lowest row, highlighted, until the next key.
    # The simulator's short answer to an unknown command leaves room right of its text.
    sent = more.send_line(s, app, "zzfind", sent)
    time.sleep(0.5)
    app.type_text("/ZZFIND")
    app.key("Return")
    want = more.title_status(review=True)
    c.equal(more.wait_title(s, app, want, "review mode"), want, "a search that finds reviews")
    time.sleep(0.3)
    rows = more.display_pixels(s, geometry, "search-1")
    lit = background_right(rows, 0, pitch)
    c.check(lit < 250 and background_right(rows, 1, pitch) > 250,
            f"the found line, on the lowest row, is highlighted (shade {lit})")
    app.key("shift")
    time.sleep(0.5)
    rows = more.display_pixels(s, geometry, "search-2")
    c.check(background_right(rows, 0, pitch) > 250, "the next key ends the highlight")
    c.equal(s.window_title(app.window), more.title_status(review=True),
            "and review mode stays")
    app.key("Escape")
    more.wait_title(s, app, more.title_status(), "review mode to end")
    got = more.settle_recorded(s, sent, "nothing sent")
    c.equal(got, sent, "searches send nothing to the debugger")
    harness.close_app(c, app)


def main():
    args = harness.parse_args(__doc__)
    return harness.run_cases(args, "wheel-", (("wheel", case_wheel),
                                              ("scroll_bar", case_scroll_bar),
                                              ("search", case_search)))


if __name__ == "__main__":
    sys.exit(main())
