#!/usr/bin/env python3
"""End-to-end: the views of the display. The hex view of "Hello\\r\\n" and its copy; and for
the hex view, a zoomed display and the dark theme, that what is on the screen after output
arrives in pieces and after marking is what a whole repaint draws. The test is the debugger's
end of a pseudo-terminal, as in the incremental paint test."""

import sys
import time

sys.dont_write_bytecode = True  # keep the source tree clean when run from CI
import e2e_more as more  # noqa: E402
import harness  # noqa: E402
import test_incremental_paint as paint  # noqa: E402
import test_scrollback as scrollback  # noqa: E402

HELLO_ROW = (b"00000000  48 65 6c 6c 6f 0d 0a" + b" " * 30 + b"|Hello..         |")


def start(c, s, line, *args):
    work = s.work_dir()
    s.set_profile(work, portName=line.path)
    app = harness.App(s, s._spawn("zelvon", [s.zelvon, *args], cwd=work, env=s.env()))
    app.wait_window()
    time.sleep(1.0)  # the line is opened and programmed before anything is written
    return app


def menu(s, app, keys):
    """A View menu item from the keyboard: Alt+V opens the menu, then the item's letter."""
    app.key("alt+v")
    time.sleep(0.4)
    s.xdotool("key", "--clearmodifiers", keys)
    time.sleep(paint.QUIET_S)


def inverted(rows):
    return [bytes(255 - v for v in row) for row in rows]


def check_truthful(c, s, app, what, dark=False):
    """As the incremental paint test's check; on the dark theme the text is light, so rows of
    text are found in the inverted picture."""
    geometry = app.geometry()
    shown = more.display_pixels(s, geometry, f"{what}-shown")
    bands = more.text_bands(inverted(shown) if dark else shown)
    c.check(len(bands) >= 2, f"{what}: the display shows text ({len(bands)} rows)")
    whole = paint.repainted(s, app, f"{what}-repainted")
    same = shown == whole
    differing = [y for y in range(min(len(shown), len(whole))) if shown[y] != whole[y]]
    c.check(same, f"{what}: the screen is what a whole repaint draws" +
            ("" if same else f" (pixel rows {differing[:3]}... of {len(shown)} differ)"))
    return shown


def pieces(line, text, size=11):
    for at in range(0, len(text), size):
        line.write(text[at:at + size])
        time.sleep(0.001)
    time.sleep(paint.QUIET_S)


def mark_and_check(c, s, app, what, dark=False):
    rows = more.display_pixels(s, app.geometry(), f"{what}-rows")
    bands = more.text_bands(inverted(rows) if dark else rows)
    if len(bands) < 16:
        raise harness.HarnessError(f"{what}: only {len(bands)} rows to mark")
    centre = [(top + bottom) // 2 for top, bottom in bands]
    geometry = app.geometry()
    more.pointer(s, app, geometry, 20, centre[-8], "mousedown 1")
    more.pointer(s, app, geometry, 30, centre[-15])
    more.pointer(s, app, geometry, 30, centre[-3])
    more.pointer(s, app, geometry, 30, centre[-5], "mouseup 1")
    time.sleep(paint.QUIET_S)
    return check_truthful(c, s, app, what, dark)


def case_hex_hello(c, s):
    line = paint.Line()
    try:
        app = start(c, s, line)
        line.write(b"Hello\r\n")
        time.sleep(paint.QUIET_S)
        app.key("alt+x")
        read = more.wait_status(s, app, ["Hex view"], "the status line to say Hex view")
        c.check(more.reads(read, ["Hex view"]), f"Alt+X shows the hex view ({read!r})")
        geometry, bands, _ = more.display_rows(s, app, "hex-rows", 1)
        centre = (bands[-1][0] + bands[-1][1]) // 2
        scrollback.set_clipboard(s, scrollback.CLIP_SENTINEL)
        scrollback.drag(s, app, geometry, centre, centre)
        app.key("ctrl+Insert")
        c.equal(scrollback.clipboard_after_copy(s), HELLO_ROW + b"\r\n",
                "the hex view's row of Hello\\r\\n, marked and copied: offset, bytes, text")
        c.equal(more.selection(s, "primary"), HELLO_ROW + b"\n", "and PRIMARY holds it too")
        # Bytes after a pause come at their own columns, on a row of their own.
        line.write(b"##")
        time.sleep(paint.QUIET_S)
        geometry, bands, _ = more.display_rows(s, app, "hex-rows-2", 2)
        centre = (bands[-1][0] + bands[-1][1]) // 2
        scrollback.set_clipboard(s, scrollback.CLIP_SENTINEL)
        scrollback.drag(s, app, geometry, centre, centre)
        app.key("ctrl+Insert")
        c.equal(scrollback.clipboard_after_copy(s),
                b"00000007" + b" " * 23 + b"23  23" + b" " * 23 + b"|       ##       |\r\n",
                "the prompt that followed, at offset 7 and its own columns")
        # What one read brings over several rows is shown on all of them.
        line.write(b"0123456789abcdefghijklmnopqrstuvwxyzABCD\r\n")
        time.sleep(paint.QUIET_S)
        geometry, bands, _ = more.display_rows(s, app, "hex-rows-3", 6)
        centre = (bands[-1][0] + bands[-1][1]) // 2
        scrollback.set_clipboard(s, scrollback.CLIP_SENTINEL)
        scrollback.drag(s, app, geometry, centre, centre)
        app.key("ctrl+Insert")
        last = scrollback.clipboard_after_copy(s)
        c.check(len(bands) >= 6 and last.startswith(b"00000030  44 0d 0a ") and b"|D.." in last,
                f"a read of 42 bytes fills four rows, the last at offset 0x30 ({last!r})")
        app.key("Prior")
        want = more.title_status(review=True)
        c.equal(more.wait_title(s, app, want, "review mode"), want,
                "PgUp reviews the hex view")
        app.key("Escape")
        app.key("alt+x")
        read = more.wait_status(s, app, ["open"], "the text view again")
        c.check(not more.reads(read, ["Hex view"]), f"Alt+X again: the text view ({read!r})")
        _, bands, pixels = more.display_rows(s, app, "text-again", 2)
        c.check(len(bands) >= 2, "the text view shows its lines again")
        harness.close_app(c, app)
    finally:
        line.close()


def case_hex_paint(c, s):
    line = paint.Line()
    try:
        app = start(c, s, line)
        app.key("alt+x")
        pieces(line, paint.session_text(30))
        check_truthful(c, s, app, "hex-pieces")
        mark_and_check(c, s, app, "hex-marks")
        harness.close_app(c, app)
    finally:
        line.close()


def case_zoomed_paint(c, s):
    line = paint.Line()
    try:
        app = start(c, s, line)
        app.key("ctrl+plus")
        app.key("ctrl+plus")
        time.sleep(paint.QUIET_S)
        pieces(line, paint.session_text(30))
        check_truthful(c, s, app, "zoomed-pieces")
        mark_and_check(c, s, app, "zoomed-marks")
        harness.close_app(c, app)
    finally:
        line.close()


def case_dark_paint(c, s):
    line = paint.Line()
    try:
        app = start(c, s, line)
        light = more.display_pixels(s, app.geometry(), "light")
        menu(s, app, "d")
        dark = more.display_pixels(s, app.geometry(), "dark")
        shade = more._commonest(b"".join(dark))
        c.check(more._commonest(b"".join(light)) > 200 and shade < 60,
                f"Dark theme: the display's background turns dark (shade {shade})")
        pieces(line, paint.session_text(30))
        shown = check_truthful(c, s, app, "dark-pieces", dark=True)
        text = max(v for row in shown for v in row)
        c.check(text > 150, f"the text is light on it (brightest {text})")
        marked = mark_and_check(c, s, app, "dark-marks", dark=True)
        c.check(marked != shown, "the mark shows on the dark background")
        # The found line, legible on it too.
        app.type_text("/db 30:1010")
        app.key("Return")
        time.sleep(paint.QUIET_S)
        found = more.display_pixels(s, app.geometry(), "dark-found")
        c.check(more._commonest(b"".join(found)) < 60, "the search keeps the dark background")
        harness.close_app(c, app)
        c.equal(s.profile_tool(s.work_dir(), "get", "theme").strip(), "dark",
                "the theme is kept beside the record")
    finally:
        line.close()


def main():
    args = harness.parse_args(__doc__)
    return harness.run_cases(args, "views-", (
        ("hex_hello", case_hex_hello),
        ("hex_paint", case_hex_paint),
        ("zoomed_paint", case_zoomed_paint),
        ("dark_paint", case_dark_paint),
    ))


if __name__ == "__main__":
    sys.exit(main())
