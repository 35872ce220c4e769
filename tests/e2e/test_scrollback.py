#!/usr/bin/env python3
"""End-to-end: the scrollback as a user works it: review mode, marking with the mouse and
copying to the clipboard, point-and-click typing, and a flood that leaves the window live."""

import subprocess
import sys
import time

sys.dont_write_bytecode = True  # keep the source tree clean when run from CI
import e2e_more as more  # noqa: E402
import harness  # noqa: E402

# The simulator's answer to r, oldest line first; the prompt "##" follows on the lowest row.
REGISTERS = [
    b"eax=00000000 ebx=0000fd2e ecx=00000010 edx=fff01234 esi=00001000 edi=00041000",
    b"eip=fff0a2c4 esp=00003fd0 ebp=00003ff8 iopl=0 -- -- -- nv up ei pl nz na po nc",
    b"cs=0158 ss=0160 ds=0160 es=0160 fs=0000 gs=0000  cr2=00000000 cr3=00001000",
]
CLIP_SENTINEL = "left here by the test"


def start_with_registers(c, s):
    """Starts Zelvon on the simulator, sends r and finds the rows that show its answer."""
    port = s.start_sim("pty")
    work = s.work_dir()
    s.set_profile(work, portName=port)
    app = s.start_app(work)
    app.wait_window()
    time.sleep(0.5)
    sent = more.send_line(s, app, "r", b"")
    geometry, where = register_rows(s, app, 0)
    c.check(True, "r shows the registers on rows " +
            ", ".join(f"{k} {where[k]}" for k in ("eax", "eip", "cs", "pitch")))
    return app, sent, geometry, where


def register_rows(s, app, later_lines):
    """Pixel rows (client y) of the register lines and the row pitch, with `later_lines`
    lines of output below the register answer's last line."""
    geometry, bands, pixels = more.display_rows(s, app, "registers", 5 + later_lines)
    # Lowest first: the prompt, then cs, eip and eax; above them the echoed command.
    end = len(bands) - later_lines
    rows = bands[end - 5:end]
    centres = [(top + bottom) // 2 for top, bottom in rows]
    # The three register lines begin with glyphs of one height, so their tops are a row
    # height apart; anything else means the bands are not the rows we think they are.
    pitch = [b[0] - a[0] for a, b in zip(rows[1:3], rows[2:4])]
    if abs(pitch[0] - pitch[1]) > 1 or pitch[0] < 8:
        raise harness.HarnessError(f"the register rows are not evenly spaced: {rows}")
    where = {"echo": centres[0], "eax": centres[1], "eip": centres[2], "cs": centres[3],
             "prompt": centres[4], "pitch": pitch[0]}
    where["blanks"] = blank_cells(pixels, rows[1])
    return geometry, where


def blank_cells(pixels, band, dark=110):
    """Client x of the middle of each blank between words of the line drawn in `band`."""
    top, bottom = band
    width = len(pixels[0])
    inked = [any(pixels[y][x] < dark for y in range(top, bottom + 1)) for x in range(width)]
    gaps = []
    last_ink = None
    for x in range(width):
        if not inked[x]:
            continue
        # A gap between glyphs is a pixel or two; a blank cell is a whole glyph wide.
        if last_ink is not None and x - last_ink > 5:
            gaps.append((last_ink + x) // 2)
        last_ink = x
    return gaps


def drag(s, app, geometry, from_y, to_y, x=20):
    more.pointer(s, app, geometry, x, from_y, "mousedown 1")
    more.pointer(s, app, geometry, x + 10, (from_y + to_y) // 2)
    more.pointer(s, app, geometry, x + 20, to_y, "mouseup 1")
    time.sleep(0.2)


def set_clipboard(s, text):
    # xclip stays in the background as the owner until someone else takes the clipboard.
    subprocess.run(["xclip", "-i", "-selection", "clipboard"], input=text.encode(),
                   env=s.env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=10, check=True)


def copied(s):
    """The clipboard's text, or a note when nothing (new) is there."""
    try:
        return more.selection(s)
    except harness.HarnessError as e:
        return str(e).encode()


def clipboard_after_copy(s, timeout=3):
    """The clipboard once it no longer holds the sentinel, or the sentinel after timeout."""
    try:
        harness.wait_until("the clipboard to change",
                           lambda: copied(s) != CLIP_SENTINEL.encode(), timeout)
    except harness.HarnessError:
        pass
    return copied(s)


def case_mark_and_copy(c, s):
    app, _, geometry, at = start_with_registers(c, s)
    app.key("Prior")
    want = more.title_status(review=True)
    c.equal(more.wait_title(s, app, want, "review mode in the title"), want,
            "PgUp: the title shows review mode")
    app.key("Escape")
    want = more.title_status()
    c.equal(more.wait_title(s, app, want, "review mode to end"), want,
            "Esc: the title's review field is blank again")
    two = REGISTERS[1] + b"\r\n" + REGISTERS[2] + b"\r\n"
    # Marks as a user makes them, each copied with one of the two copy keys.
    marks = (("eip down to cs, Ctrl+Insert", "eip", "cs", "ctrl+Insert", two),
             ("eip down to cs, Alt+Y", "eip", "cs", "alt+y", two),
             ("cs up to eip, Alt+Y", "cs", "eip", "alt+y", two),
             ("eax alone, Alt+Y", "eax", "eax", "alt+y", REGISTERS[0] + b"\r\n"))
    for what, first, last, keys, expected in marks:
        set_clipboard(s, CLIP_SENTINEL)
        drag(s, app, geometry, at[first], at[last])
        app.key(keys)
        got = clipboard_after_copy(s)
        c.equal(got, expected, f"{what}: the clipboard holds the marked lines, CR LF after each")
    s.screenshot("marked")
    harness.close_app(c, app)


def case_point_and_click(c, s):
    app, sent, geometry, at = start_with_registers(c, s)
    # Each sent word adds two lines below the registers: its echo after the prompt and the
    # simulator's "Syntax error" answer. The far left of a row is the first column.
    clicks = (("the far left of the eax row", lambda at: (1, at["eax"]), b"eax"),
              ("the blank after eax=00000000", lambda at: (at["blanks"][0], at["eax"]),
               b"ebx"),
              ("the far left of the cs row", lambda at: (1, at["cs"]), b"cs"))
    for later, (what, place, word) in enumerate(clicks):
        geometry, at = register_rows(s, app, 2 * later)
        x, y = place(at)
        more.pointer(s, app, geometry, x, y, "click 3")
        time.sleep(0.2)
        app.key("Return")
        want = sent + word + b"\r"
        got = more.settle_recorded(s, want, f"Enter after a right-click on {what}")
        c.equal(got[len(sent):], word + b"\r",
                f"a right-click on {what} types {word.decode()!r}; Enter sends it")
        sent = got
    # A row above the oldest line holds nothing: the click types nothing.
    more.pointer(s, app, geometry, 1, at["echo"] - 10 * at["pitch"], "click 3")
    time.sleep(0.2)
    app.key("Return")
    got = more.settle_recorded(s, sent + b"\r", "Enter after a right-click on an empty row")
    c.equal(got[len(sent):], b"\r", "a right-click on an empty row types nothing")
    harness.close_app(c, app)


def start_flood(s, app, sent):
    """Sends flood 100000; returns as soon as the simulator has the line (the flood then
    lasts a second or more)."""
    app.type_text("flood 100000")
    app.key("Return")
    sent += b"flood 100000\r"
    harness.wait_until("the simulator to receive the flood command",
                       lambda: s.recorded() == sent, 15, 0.02)
    return sent


def case_flood(c, s):
    app, sent, geometry, _ = start_with_registers(c, s)
    sent = start_flood(s, app, sent)
    # Any picture taken while lines pour in differs from the one the flood leaves behind.
    first = more.display_pixels(s, geometry, "flood-1")
    time.sleep(0.5)
    second = more.display_pixels(s, geometry, "flood-2")
    c.check(first != second, "the display repaints during the flood (two screenshots "
            "0.5 s apart differ)")
    got = more.send_line(s, app, "r", sent)
    c.equal(got[len(sent):], b"r\r", "a line typed after the flood's start reaches the debugger")
    sent = got

    # Review mode keeps the view while output arrives. Direct mode sends the next flood
    # command without the Enter key's return to the newest line; the flood is shorter
    # than the ring, so the lines on the screen are not overwritten either.
    app.key("Prior")
    want = more.title_status(review=True)
    c.equal(more.wait_title(s, app, want, "review mode"), want, "PgUp enters review mode")
    before = more.display_pixels(s, geometry, "review-1")
    # Direct mode shrinks the entry field and so moves the rows: compare within one layout.
    app.key("alt+d")
    time.sleep(0.5)
    held = more.display_pixels(s, geometry, "review-2")
    app.type_text("flood 3000")
    app.key("Return")
    sent = more.wait_recorded(s, sent + b"flood 3000\r", "flood 3000 typed in direct mode")
    time.sleep(1)
    # The scroll bar beside the text shows the ring growing; the text must not move.
    c.check(more.text_area(held) == more.text_area(more.display_pixels(s, geometry, "review-3")),
            "review mode holds the view while 3000 lines arrive")
    app.key("alt+d")
    time.sleep(0.5)
    app.key("Escape")
    want = more.title_status()
    c.equal(more.wait_title(s, app, want, "review mode to end"), want, "Esc leaves review mode")
    c.check(before != more.display_pixels(s, geometry, "review-4"),
            "leaving review mode shows the newest lines")
    harness.close_app(c, app)


def main():
    args = harness.parse_args(__doc__)
    return harness.run_cases(args, "scrollback-", (("mark_and_copy", case_mark_and_copy),
                                                   ("point_and_click", case_point_and_click),
                                                   ("flood", case_flood)))


if __name__ == "__main__":
    sys.exit(main())
