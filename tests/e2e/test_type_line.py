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


def case_reconnect_after_link_fault(c, s):
    """The debugger goes away and comes back: the user answers "Terminal connection broken."
    and the Parameters dialog with the keyboard, and the first line typed after OK arrives.
    (With the link left closed when it drops; test_reconnect.py has it reopened by itself.)"""
    port = s.start_sim("socket")
    work = s.work_dir()
    s.set_profile(work, portName=port, reopenLink="off")
    app = s.start_app(work)
    app.wait_window()
    time.sleep(0.5)
    app.type_text("r")
    app.key("Return")
    harness.wait_until("the first simulator to receive r", lambda: s.recorded() == b"r\r", 15)

    s.stop_sim()
    s.start_sim("socket")  # the same socket path, a new debugger behind it
    before = s.recorded()  # the record goes on in the same file
    app.type_text("help")
    app.key("Return")
    alert = app.wait_alert()
    s.xdotool("windowactivate", "--sync", str(alert))
    s.xdotool("key", "--clearmodifiers", "Escape")
    dialog = app.wait_alert("Terminal Settings")
    s.xdotool("windowactivate", "--sync", str(dialog))
    s.xdotool("key", "--clearmodifiers", "Return")  # OK, the default button
    harness.wait_until("the Parameters dialog to close",
                       lambda: not app.session.visible_windows("^Terminal Settings$"), 15)
    time.sleep(1.0)  # the link is opened again and the client enabled
    app.type_text("r")
    app.key("Return")
    want = before + b"r\r"
    try:
        harness.wait_until("the new simulator to receive r", lambda: s.recorded() == want, 15)
    except harness.HarnessError:
        pass
    c.equal(s.recorded()[len(before):], b"r\r",
            "the first line typed after OK reached the debugger")
    app.close_via_wm()
    c.equal(app.wait_exit(), 0, "close exits with 0")


def main():
    args = harness.parse_args(__doc__)
    c = harness.Checks()
    for name, fn in (("type_r", case_type_r),
                     ("reconnect_after_link_fault", case_reconnect_after_link_fault)):
        def run(c, name=name, fn=fn):
            with harness.Session(args.build, f"type_line-{name}", args.keep) as s:
                fn(c, s)
        c.case(name, run)
    return c.finish()


if __name__ == "__main__":
    sys.exit(main())
