#!/usr/bin/env python3
"""End-to-end: what the display shows after output arrives in pieces, and after marking with
the mouse, is what a whole repaint of the window shows. The test is the debugger's end of a
pseudo-terminal and times every byte itself; a resize to a taller window and back repaints the
whole display at the same rows."""

import os
import sys
import time

sys.dont_write_bytecode = True  # keep the source tree clean when run from CI
import e2e_more as more  # noqa: E402
import harness  # noqa: E402

# Long enough for the serial read time-out (100 ms) and a few frames.
QUIET_S = 0.6


class Line:
    """The debugger's end of a pseudo-terminal; Zelvon opens the other end as a serial line."""

    def __init__(self):
        self.master, self.slave = os.openpty()
        self.path = os.ttyname(self.slave)

    def write(self, data):
        view = memoryview(data)
        while view:
            view = view[os.write(self.master, view):]

    def close(self):
        os.close(self.master)
        os.close(self.slave)


def start(c, s, line):
    work = s.work_dir()
    s.set_profile(work, portName=line.path)
    app = s.start_app(work)
    app.wait_window()
    # The engine opens the link and programs the line (raw, no echo) before the frame shows;
    # nothing is written before that.
    time.sleep(1.0)
    return app


def repainted(s, app, label):
    """The display after a whole repaint: the window is made taller and then given back its
    size, so the rows, counted from the bottom, are where they were."""
    x, y, width, height = app.geometry()
    app.place(x, y, width, height + 60)
    time.sleep(0.3)
    geometry = app.place(x, y, width, height)
    time.sleep(QUIET_S)
    return more.display_pixels(s, geometry, label)


def check_truthful(c, s, app, what):
    geometry = app.geometry()
    shown = more.display_pixels(s, geometry, f"{what}-shown")
    bands = more.text_bands(shown)
    c.check(len(bands) >= 2, f"{what}: the display shows text ({len(bands)} rows)")
    whole = repainted(s, app, f"{what}-repainted")
    same = shown == whole
    differing = [y for y in range(min(len(shown), len(whole))) if shown[y] != whole[y]]
    c.check(same, f"{what}: the screen is what a whole repaint draws" +
            ("" if same else f" (pixel rows {differing[:3]}... of {len(shown)} differ)"))


def case_prompt_echo_answer(c, s):
    line = Line()
    try:
        app = start(c, s, line)
        line.write(b"prompt> ")
        time.sleep(0.5)
        line.write(b"echoed-command\r\nanswer 1\r\nanswer 2\r\n")
        time.sleep(QUIET_S)
        check_truthful(c, s, app, "prompt-echo-answer")
        app.close_via_wm()
        c.equal(app.wait_exit(), 0, "close exits with 0")
    finally:
        line.close()


def session_text(rounds):
    out = b""
    for i in range(rounds):
        out += b"## db 30:%d\r\n" % (1000 + i)
        for k in range(3):
            out += (b"0030:%08x 00 01 02 03 04 05 06 07-08 09 0a 0b 0c 0d 0e 0f  "
                    b"................\r\n" % (0x1000 + 16 * k))
    return out + b"## "


def case_serial_rate(c, s):
    line = Line()
    try:
        app = start(c, s, line)
        # About 11 bytes a millisecond, as a 115200 bit/s line delivers them.
        text = session_text(60)
        for at in range(0, len(text), 11):
            line.write(text[at:at + 11])
            time.sleep(0.001)
        time.sleep(QUIET_S)
        check_truthful(c, s, app, "serial-rate")
        app.close_via_wm()
        c.equal(app.wait_exit(), 0, "close exits with 0")
    finally:
        line.close()


def case_marks(c, s):
    line = Line()
    try:
        app = start(c, s, line)
        line.write(b"".join(b"line %02d of the output\r\n" % i for i in range(40)))
        time.sleep(QUIET_S)
        geometry, bands, _ = more.display_rows(s, app, "marks-rows", 20)
        centre = [(top + bottom) // 2 for top, bottom in bands]
        # A quick drag that jumps over rows, then back across its start, then released on a
        # row of its own: every row whose mark changed has to show it.
        more.pointer(s, app, geometry, 20, centre[-8], "mousedown 1")
        more.pointer(s, app, geometry, 30, centre[-16])
        more.pointer(s, app, geometry, 30, centre[-3])
        more.pointer(s, app, geometry, 30, centre[-5], "mouseup 1")
        time.sleep(QUIET_S)
        check_truthful(c, s, app, "mark-grown-and-shrunk")
        # A new mark replaces it.
        more.pointer(s, app, geometry, 20, centre[-14], "mousedown 1")
        more.pointer(s, app, geometry, 30, centre[-12], "mouseup 1")
        time.sleep(QUIET_S)
        check_truthful(c, s, app, "mark-restarted")
        app.close_via_wm()
        c.equal(app.wait_exit(), 0, "close exits with 0")
    finally:
        line.close()


def main():
    args = harness.parse_args(__doc__)
    c = harness.Checks()
    for name, fn in (("prompt_echo_answer", case_prompt_echo_answer),
                     ("serial_rate", case_serial_rate),
                     ("marks", case_marks)):
        def run(c, name=name, fn=fn):
            with harness.Session(args.build, f"incremental-paint-{name}", args.keep) as s:
                fn(c, s)
        c.case(name, run)
    return c.finish()


if __name__ == "__main__":
    sys.exit(main())
