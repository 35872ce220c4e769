#!/usr/bin/env python3
"""End-to-end: text as today's consoles print it, with the display's defaults, against the
test's own end of a pseudo-terminal and against a real busybox shell on a serial console
under QEMU: UTF-8 characters in their cells (wide ones over two), a 300-character line
wrapped over rows with nothing lost (a copy returns it whole), SGR colours in their pixels
and none in the log, a progress line that carriage returns overwrite; after each, the
incrementally painted window is what a whole repaint draws, also at a scale factor of 2."""

import os
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # keep the source tree clean when run from CI
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "support"))
import e2e_more as more  # noqa: E402
import harness  # noqa: E402
import qemu_console  # noqa: E402
from test_incremental_paint import Line, check_truthful  # noqa: E402
from test_macros import logging_on  # noqa: E402

QUIET_S = 0.8
REFERENCE = "0123456789"
UTF8 = "Grüße — ✓ µs °C"  # 15 cells
CJK = "中文漢字"  # four wide characters, 8 cells
LONG = "".join("%03d-abcdef " % i for i in range(28))[:300]  # no blank at its end
RED_WORD = "FAILURE"
PROGRESS = b"progress 10%\rprogress 50%\rprogress 100%\n"
PALETTE_RED = (0xC0, 0x1C, 0x28)  # the light theme's red


def rgb_rows(s, label, geometry):
    """The client area of a fresh screenshot as rows of (r, g, b) tuples."""
    shot = s.screenshot(label)
    x, y, width, height = geometry
    raw = subprocess.run(["convert", shot, "-crop", f"{width}x{height}+{x}+{y}", "+repage",
                          "-depth", "8", "rgb:-"], env=s.env(), stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, timeout=60)
    if raw.returncode != 0 or len(raw.stdout) != 3 * width * height:
        raise harness.HarnessError(f"cannot read the colours of {shot}: {raw.stderr!r}")
    data = raw.stdout
    return [[tuple(data[3 * (r * width + c):3 * (r * width + c) + 3]) for c in range(width)]
            for r in range(height)]


def ink_span(gray, band, dark=110, right=None):
    """The leftmost and rightmost columns with glyph ink in a band of rows."""
    top, bottom = band
    xs = [x for y in range(top, bottom + 1)
          for x, v in enumerate(gray[y][:right] if right else gray[y]) if v < dark]
    return (min(xs), max(xs)) if xs else (0, 0)


def wait_text(s, app, label, at_least):
    """The display's text bands once at least `at_least` are drawn."""
    time.sleep(QUIET_S)
    return more.display_rows(s, app, label, at_least)


def check_cells(c, s, app, what, lines_before):
    """The reference, UTF-8 and CJK lines are the three bands above `lines_before` bands
    from the bottom; each is as many cells wide as its characters take."""
    geometry, bands, gray = wait_text(s, app, f"{what}-cells", 3 + lines_before)
    text = more.text_area(gray)
    end = len(bands) - lines_before
    ref, utf8, cjk = bands[end - 3], bands[end - 2], bands[end - 1]
    left, right = ink_span(text, ref)
    cell = (right - left + 1) / (len(REFERENCE) - 0.3)
    for name, band, cells in (("UTF-8", utf8, 15), ("CJK", cjk, 8)):
        a, b = ink_span(text, band)
        width = (b - left + 1) / cell
        c.check(cells - 1.2 <= width <= cells + 0.6,
                f"{what}: the {name} line takes {cells} cells ({width:.1f} measured)")


def copied_lines(s, app, scale):
    """The display's text rows marked with the mouse and copied, as the clipboard's UTF-8
    lines; the mark is removed again. The menu bar's row, above the display, is left out."""
    geometry, bands, _ = more.display_rows(s, app, "display", 2)
    bands = [b for b in bands if b[0] > 24 * int(scale)]
    subprocess.run(["xclip", "-i", "-selection", "clipboard"], input=b"sentinel",
                   env=s.env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=10, check=True)
    y0, y1 = (bands[0][0] + bands[0][1]) // 2, (bands[-1][0] + bands[-1][1]) // 2
    more.pointer(s, app, geometry, 20, y0, "mousedown 1")
    more.pointer(s, app, geometry, 30, (y0 + y1) // 2)
    more.pointer(s, app, geometry, 40, y1, "mouseup 1")
    time.sleep(0.2)
    app.key("alt+y")
    harness.wait_until("the clipboard to take the marked lines",
                       lambda: more.selection(s) != b"sentinel", 5)
    copied = more.selection(s)
    with open(os.path.join(s.artifacts, "copied.txt"), "ab") as f:
        f.write(copied + b"\n----\n")
    lines = copied.decode("utf-8", "replace").split("\r\n")
    app.key("alt+u")
    time.sleep(QUIET_S)
    return lines


def check_long_line(c, s, app, what, scale):
    """A copy of the display has the 300-character line whole."""
    lines = copied_lines(s, app, scale)
    c.check(LONG in lines, f"{what}: the copy returns the 300-character line whole")


def check_colours(c, s, app, what, log_path):
    geometry = app.geometry()
    rows = rgb_rows(s, f"{what}-colours", geometry)
    near = sum(1 for row in rows for px in row
               if all(abs(px[i] - PALETTE_RED[i]) < 40 for i in range(3)))
    c.check(near > 20, f"{what}: the red word is red on the screen ({near} red pixels)")
    if log_path:
        with open(log_path, "rb") as f:
            log = f.read()
        c.check(RED_WORD.encode() in log and b"\x1b" not in log,
                f"{what}: the log has the word and no escape sequence")


def check_progress(c, s, app, what, scale):
    lines = copied_lines(s, app, scale)
    c.check("progress 100%" in lines and not any(l.startswith("progress 10%") for l in lines),
            f"{what}: the progress line shows its last state only")


def case_pty(c, s, scale):
    line = Line()
    try:
        work = s.work_dir()
        s.set_profile(work, text_defaults=True, portName=line.path)
        env = {"QT_SCALE_FACTOR": scale} if scale != "1" else {}
        app = more.start_app_with(s, work, **env)
        app.wait_window()
        time.sleep(1.0)
        what = f"pty-scale{scale}"
        logging_on(c, s, app)
        line.write(b"".join(t.encode() + b"\r\n" for t in (REFERENCE, UTF8, CJK)))
        line.write(b"prompt> ")
        check_cells(c, s, app, what, 1)
        line.write(b"\r\n")
        check_truthful(c, s, app, f"{what}-utf8")
        # A long line arrives in pieces, as a serial line brings it.
        data = LONG.encode() + b"\r\n"
        for at in range(0, len(data), 23):
            line.write(data[at:at + 23])
            time.sleep(0.002)
        line.write(b"\x1b[1;31m" + RED_WORD.encode() + b"\x1b[0m and plain\r\n")
        time.sleep(QUIET_S)
        check_truthful(c, s, app, f"{what}-wrapped")
        check_colours(c, s, app, what, os.path.join(work, "ZELVON.LOG"))
        check_long_line(c, s, app, what, scale)
        for part in PROGRESS.split(b"\r"):
            line.write(part + (b"\r" if not part.endswith(b"\n") else b""))
            time.sleep(0.3)
        time.sleep(QUIET_S)
        check_progress(c, s, app, what, scale)
        check_truthful(c, s, app, f"{what}-progress")
        harness.close_app(c, app)
    finally:
        line.close()


# Printed by the target's own programs: cat for the text, printf for the colours and the
# carriage returns.
COMMAND = ("cat /text.txt; printf '\\033[1;31m%s\\033[0m and plain\\n' " + RED_WORD +
           "; printf 'progress 10%%\\rprogress 50%%\\rprogress 100%%\\n'")


def case_console(c, s, scale):
    text = "\n".join((REFERENCE, UTF8, CJK, LONG)) + "\n"
    with qemu_console.QemuConsole(s.scratch, files={"text.txt": text}) as t:
        work = s.work_dir()
        s.set_profile(work, text_defaults=True, portName=t.socket_path, comSpecialTimeout=100)
        env = {"QT_SCALE_FACTOR": scale} if scale != "1" else {}
        app = more.start_app_with(s, work, **env)
        app.wait_window()
        time.sleep(0.5)
        what = f"console-scale{scale}"
        app.type_text(COMMAND)
        app.key("Return")
        time.sleep(3 * QUIET_S)
        check_truthful(c, s, app, f"{what}-all")
        check_colours(c, s, app, what, None)
        lines = copied_lines(s, app, scale)
        c.check(UTF8 in lines and CJK in lines, f"{what}: a copy has the UTF-8 and CJK lines")
        c.check(LONG in lines, f"{what}: a copy has the 300-character line whole")
        c.check("progress 100%" in lines and
                not any(l.startswith("progress 10%") for l in lines),
                f"{what}: the progress line shows its last state only")
        harness.close_app(c, app)


def main():
    args = harness.parse_args(__doc__)
    cases = []
    for scale in ("1", "2"):
        cases.append((f"pty_scale{scale}", lambda c, s, scale=scale: case_pty(c, s, scale)))
        cases.append((f"console_scale{scale}",
                      lambda c, s, scale=scale: case_console(c, s, scale)))
    return harness.run_cases(args, "display-text-", cases, qemu_console.QemuConsoleError,
                             "the serial console target")


if __name__ == "__main__":
    sys.exit(main())
