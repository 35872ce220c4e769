#!/usr/bin/env python3
"""End-to-end: the shutdown watchdog ends a program whose engine does not finish closing."""

import os
import sys
import time

sys.dont_write_bytecode = True  # keep the source tree clean when run from CI
import harness  # noqa: E402

WATCHDOG_S = 16


def prepare(s):
    port = s.start_sim("pty")
    work = s.work_dir()
    s.set_profile(work, portName=port)
    with open(os.path.join(work, "ZELVON.INI"), "rb") as f:
        return work, f.read()


def closed_after(app):
    """Closes through the window manager; returns (exit code, seconds until the exit)."""
    start = time.monotonic()
    app.close_via_wm()
    code = app.wait_exit(WATCHDOG_S + 20)
    return code, time.monotonic() - start


def run_macro(s, work, name, text):
    """Starts zelvon and types a macro line whose macro keeps the engine busy; the close
    request then waits behind it in the engine's queue."""
    with open(os.path.join(work, name + ".cmd"), "w") as f:
        f.write(text)
    app = s.start_app(work)
    app.wait_window()
    app.type_text("*" + name)
    app.key("Return")
    time.sleep(0.5)
    return app


def case_engine_hangs(c, s):
    work, before = prepare(s)
    app = run_macro(s, work, "endless", "do forever\nend\n")
    code, seconds = closed_after(app)
    c.equal(code, 2, "the watchdog ends the process with exit code 2")
    c.check(14 <= seconds <= 25, f"it fires about {WATCHDOG_S} s after the close "
            f"(took {seconds:.1f} s)")
    with open(os.path.join(work, "ZELVON.INI"), "rb") as f:
        c.equal(f.read(), before, "the engine never reached the save: the profile is as it was")


def case_engine_finishes_in_time(c, s):
    work, before = prepare(s)
    with open(os.path.join(work, "busy.cmd"), "w") as f:
        # The time is taken once per clause, so the test sits inside the loop's body.
        f.write("call time 'R'\ndo forever\n  if time('E') >= 3 then leave\nend\n")
    app = s.start_app(work)
    app.wait_window()
    placed = app.place(150, 120, 720, 480)
    app.type_text("*busy")
    app.key("Return")
    time.sleep(0.5)
    code, seconds = closed_after(app)
    c.equal(code, 0, "an engine that ends its request within the watchdog's time exits 0")
    c.check(seconds < 14, f"the close waited only for the request (took {seconds:.1f} s)")
    record = s.profile_record(work)
    if c.check(record is not None, "ZELVON.INI holds the saved record"):
        p = harness.placement_of(record)
        c.check(placed[2] <= p["width"] < placed[2] + 100,
                f"the close saved the settings (stored width {p['width']} for a "
                f"{placed[2]} wide client)")


def main():
    args = harness.parse_args(__doc__)
    c = harness.Checks()
    for name, fn in (("engine_hangs", case_engine_hangs),
                     ("engine_finishes_in_time", case_engine_finishes_in_time)):
        def run(c, name=name, fn=fn):
            with harness.Session(args.build, f"watchdog-{name}", args.keep) as s:
                fn(c, s)
        c.case(name, run)
    return c.finish()


if __name__ == "__main__":
    sys.exit(main())
