#!/usr/bin/env python3
"""End-to-end: start-up, closing, the saved profile and the restored window placement."""

import os
import shutil
import signal
import sys

sys.dont_write_bytecode = True  # keep the source tree clean when run from CI
import harness  # noqa: E402

# Inside a 1280x1024 screen, away from every edge, so the stored placement is valid.
PLACE = (150, 120, 720, 480)


def start(s, work):
    app = s.start_app(work)
    app.wait_window()
    title = s.window_title(app.window)
    if not title.startswith("Zelvon"):
        raise harness.HarnessError(f"main window title is {title!r}")
    return app


def check_no_alerts(c, app):
    others = app.others()
    c.check(not others, "no alert or dialog is open after start-up"
            + (f" (found {others})" if others else ""))


def check_saved(c, s, work, port, what):
    record = s.profile_record(work)
    if not c.check(record is not None, f"{what}: ZELVON.INI holds Zelvon/UserProfileStruct"):
        return None
    c.equal(len(record), harness.RECORD_SIZE, f"{what}: the stored record's size")
    c.equal(harness.c_string(record, 44, 260), port, f"{what}: portName survived the save")
    c.equal(s.profile_tool(work, "get", "portName").strip(), port,
            f"{what}: zelvon-profile reads the saved portName")
    return record


def check_placement(c, record, geometry, what):
    p = harness.placement_of(record)
    x, y, width, height = geometry
    # The stored rectangle is the frame's: decorations make it at least as large as the client.
    c.check(width <= p["width"] < width + 100 and height <= p["height"] < height + 100,
            f"{what}: stored frame size {p['width']}x{p['height']} fits client {width}x{height}")


def case_close_and_restart(c, s):
    port = s.start_sim("pty")
    work = s.work_dir()
    s.set_profile(work, portName=port)

    app = start(s, work)
    c.check(True, "window titled Zelvon appears")
    check_no_alerts(c, app)
    s.screenshot("first-start")
    placed = app.place(*PLACE)
    c.check(not app.is_maximized(), "placed window is not maximised")
    app.close_via_wm()
    c.equal(app.wait_exit(), 0, "close through the window manager exits with 0")
    record = check_saved(c, s, work, port, "after close")
    if record:
        check_placement(c, record, placed, "after close")
        c.equal(harness.placement_of(record)["flags"] & harness.PLACEMENT_MAXIMIZED, 0,
                "after close: placement not flagged maximised")

    app = start(s, work)
    # The simulator kept the pseudo-terminal's other end open: the first run's exclusive use
    # of it must have ended with that run, also for a user who is not root.
    check_no_alerts(c, app)
    c.equal(app.geometry(), placed, "restart shows the window at the saved place and size")
    c.check(not app.is_maximized(), "restarted window is not maximised")
    s.screenshot("restart")
    app.close_via_wm()
    c.equal(app.wait_exit(), 0, "second close exits with 0")


def case_close_maximised(c, s):
    port = s.start_sim("pty")
    work = s.work_dir()
    s.set_profile(work, portName=port)

    app = start(s, work)
    placed = app.place(*PLACE)
    maximised = app.maximize()
    c.check(maximised != placed, "the window manager maximised the window")
    app.close_via_wm()
    c.equal(app.wait_exit(), 0, "closing the maximised window exits with 0")
    record = check_saved(c, s, work, port, "after maximised close")
    if record:
        p = harness.placement_of(record)
        c.check(p["flags"] & harness.PLACEMENT_MAXIMIZED,
                f"placement flagged maximised (flags {p['flags']:#x})")
        check_placement(c, record, placed, "after maximised close")

    app = start(s, work)
    c.equal(app.geometry(), placed, "restart shows the restored (unmaximised) place and size")
    c.check(not app.is_maximized(), "restarted window is not maximised")
    app.close_via_wm()
    c.equal(app.wait_exit(), 0, "second close exits with 0")


def case_sigterm(c, s):
    port = s.start_sim("pty")
    work = s.work_dir()
    s.set_profile(work, portName=port)

    app = start(s, work)
    placed = app.place(*PLACE)
    app.proc.send_signal(signal.SIGTERM)
    c.equal(app.wait_exit(), 0, "SIGTERM exits with 0")
    record = check_saved(c, s, work, port, "after SIGTERM")
    if record:
        check_placement(c, record, placed, "after SIGTERM")

    app = start(s, work)
    c.equal(app.geometry(), placed, "restart after SIGTERM shows the saved place and size")
    app.close_via_wm()
    c.equal(app.wait_exit(), 0, "close after the restart exits with 0")


def env_without_dpath(s):
    env = s.env()
    env.pop("DPATH", None)
    return env


def case_help_from_build_tree(c, s):
    """build/zelvon started elsewhere, with no DPATH, finds the source tree's help file."""
    port = s.start_sim("pty")
    work = s.work_dir()
    s.set_profile(work, portName=port)
    app = s.start_app(work, env=env_without_dpath(s))
    app.wait_window()
    c.equal(s.window_type(app.window), "NORMAL", "the first window is the main window")
    check_no_alerts(c, app)
    app.close_via_wm()
    c.equal(app.wait_exit(), 0, "close exits with 0")


def case_signal_during_help_alert(c, s, sig):
    """A copy of the program outside its build tree finds no help file and says so; a shutdown
    signal while that alert is up ends the program as a system shutdown would."""
    port = s.start_sim("pty")
    work = s.work_dir()
    s.set_profile(work, portName=port, displayFontSize=13)
    copy = os.path.join(s.work_dir("bin"), "zelvon")
    shutil.copy(s.zelvon, copy)
    ini = os.path.join(work, "ZELVON.INI")
    before = os.stat(ini)
    app = s.start_app(work, exe=copy, env=env_without_dpath(s))
    app.wait_alert()
    c.check(True, "the alert for the missing help file is up")
    app.proc.send_signal(sig)
    name = signal.Signals(sig).name
    c.equal(app.wait_exit(), 0, f"{name} during the alert exits with 0")
    after = os.stat(ini)
    # The profile is written as a new file that replaces the old one.
    c.check((after.st_ino, after.st_mtime_ns) != (before.st_ino, before.st_mtime_ns),
            f"after {name}: the settings were saved (ZELVON.INI was written again)")
    if check_saved(c, s, work, port, f"after {name}"):
        c.equal(s.profile_tool(work, "get", "displayFontSize").strip(), "13",
                f"after {name}: the loaded settings were saved back")


def main():
    args = harness.parse_args(__doc__)
    c = harness.Checks()
    for name, fn in (("close_and_restart", case_close_and_restart),
                     ("close_maximised", case_close_maximised),
                     ("sigterm", case_sigterm),
                     ("help_from_build_tree", case_help_from_build_tree),
                     ("sigterm_during_help_alert",
                      lambda c, s: case_signal_during_help_alert(c, s, signal.SIGTERM)),
                     ("sighup_during_help_alert",
                      lambda c, s: case_signal_during_help_alert(c, s, signal.SIGHUP)),
                     ("sigint_during_help_alert",
                      lambda c, s: case_signal_during_help_alert(c, s, signal.SIGINT))):
        def run(c, name=name, fn=fn):
            with harness.Session(args.build, f"start_close-{name}", args.keep) as s:
                fn(c, s)
        c.case(name, run)
    return c.finish()


if __name__ == "__main__":
    sys.exit(main())
