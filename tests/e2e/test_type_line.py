#!/usr/bin/env python3
"""End-to-end: a typed command line reaches the debugger as the line and a carriage return."""

import sys
import time

sys.dont_write_bytecode = True  # keep the source tree clean when run from CI
import harness  # noqa: E402


def distinct_colours(s, shot, geometry):
    x, y, width, height = geometry
    out = harness._run(["convert", shot, "-crop", f"{width}x{height}+{x}+{y}", "+repage",
                        "-format", "%k", "info:"], env=s.env(), timeout=60).stdout
    return int(out.strip())


def case_type_r(c, s):
    port = s.start_sim("pty")
    work = s.work_dir()
    s.set_profile(work, portName=port)
    app = s.start_app(work)
    app.wait_window()
    others = app.others()
    c.check(not others, "no alert or dialog is open after start-up"
            + (f" (found {others})" if others else ""))
    # The window is shown once the engine has opened the link; let the client enable itself.
    time.sleep(0.5)

    app.type_text("r")
    app.key("Return")
    harness.wait_until("the simulator to receive a carriage return",
                       lambda: b"\r" in s.recorded(), 15)
    # The simulator answers r with the registers; give the display a moment to draw them.
    time.sleep(0.5)
    shot = s.screenshot("after-r")
    geometry = app.geometry()
    c.check(distinct_colours(s, shot, geometry) >= 3,
            f"screenshot {shot} shows a drawn window, not a blank area")

    # With nothing arriving and nothing typed the program has nothing to do; a repaint or poll
    # loop would keep a processor busy. The bound is far above idle and far below a loop.
    before = app.cpu_seconds()
    time.sleep(3)
    busy = app.cpu_seconds() - before
    c.check(busy < 0.75, f"idle program used {busy:.2f} s of processor time in 3 s")

    app.close_via_wm()
    c.equal(app.wait_exit(), 0, "close exits with 0")
    s.stop_sim()
    c.equal(s.recorded(), b"r\r", "the simulator received exactly r and a carriage return")


def main():
    args = harness.parse_args(__doc__)
    c = harness.Checks()

    def run(c):
        with harness.Session(args.build, "type_line", args.keep) as s:
            case_type_r(c, s)
    c.case("type_r", run)
    return c.finish()


if __name__ == "__main__":
    sys.exit(main())
