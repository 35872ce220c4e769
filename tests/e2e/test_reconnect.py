#!/usr/bin/env python3
"""End-to-end: the debugger's end of the link goes away and comes back. The title says so at
once, Zelvon opens the same name again by itself and reads what the new debugger says, and a
line typed while the link was down is still in the command line to be sent. Once over a Unix
socket, once over a pseudo-terminal behind a stable name (as /dev/serial/by-id gives a USB
adapter); and a close while the tries go on ends the program at once with its settings."""

import os
import sys
import time

sys.dont_write_bytecode = True  # keep the source tree clean when run from CI
import e2e_more as more  # noqa: E402
import harness  # noqa: E402
from test_macros import logging_on  # noqa: E402

DOWN = more.title_status(logging=True) + "  Link down, reopening"
UP = more.title_status(logging=True)


def read_log(work):
    with open(os.path.join(work, "ZELVON.LOG"), encoding="latin-1") as f:
        return f.read()


def start(c, s, work, port):
    s.set_profile(work, portName=port)
    app = s.start_app(work)
    app.wait_window()
    time.sleep(0.5)
    logging_on(c, s, app)
    return app


def drop_and_come_back(c, s, app, work, name, restart):
    """Types r on the first debugger, stops it, types r while the link is down, starts the
    second with `restart` and sends the kept line with Enter alone."""
    more.send_line(s, app, "r", b"")
    s.stop_sim()
    stopped = time.monotonic()
    title = more.wait_title(s, app, DOWN, "the title to show the drop", 5)
    c.equal(title, DOWN, "the title shows the drop")
    c.check(time.monotonic() - stopped < 5, "the drop shows within moments")
    # Typed while the link is down: the line stays in the command line.
    app.type_text("r")
    app.key("Return")
    time.sleep(1.0)
    restart()
    before = s.recorded()  # the record goes on in the same file
    c.equal(more.wait_title(s, app, UP, "the title to show the link up again", 20), UP,
            "the title shows the link up again without any user action")
    harness.wait_until("the new debugger's prompt in the log",
                       lambda: read_log(work).endswith("is open again ---\n##"), 15)
    app.key("Return")  # Enter alone: the kept line goes now
    more.wait_recorded(s, before + b"r\r",
                       "the new simulator to receive the line typed while down")
    harness.wait_until("the registers of the new debugger in the log",
                       lambda: read_log(work).count("eip=") == 2, 15)
    time.sleep(more.SETTLE_S)
    app.close_via_wm()
    c.equal(app.wait_exit(), 0, "close exits with 0")
    log = read_log(work)
    dropped = f"\n--- The link to {name} closed; Zelvon opens it again when it is back ---\n"
    reopened = f"--- The link to {name} is open again ---\n##r\n"
    if dropped + reopened not in log:
        print(f"    the log ends with {log[-600:]!r}")
    c.check(dropped + reopened in log,
            "the log shows the drop, the reopen and the new debugger's prompt on a line of its "
            "own, then the kept line's echo")
    first, _, second = log.partition(dropped)
    c.check(first.rstrip().endswith("##"), "before the drop: the first debugger's last prompt")
    c.check("eip=" in first and "eip=" in second, "both debuggers answered r")


def case_socket(c, s):
    port = s.start_sim("socket")
    work = s.work_dir()
    app = start(c, s, work, port)
    drop_and_come_back(c, s, app, work, port, lambda: s.start_sim("socket"))


def case_pty(c, s):
    work = s.work_dir()
    name = os.path.join(work, "ttyDBG")
    os.symlink(s.start_sim("pty"), name)
    app = start(c, s, work, name)

    def restart():
        slave = s.start_sim("pty")
        os.remove(name)
        os.symlink(slave, name)
    drop_and_come_back(c, s, app, work, name, restart)


def case_close_while_down(c, s):
    port = s.start_sim("socket")
    work = s.work_dir()
    app = start(c, s, work, port)
    s.stop_sim()
    c.equal(more.wait_title(s, app, DOWN, "the title to show the drop", 5), DOWN,
            "the title shows the drop")
    time.sleep(6)  # the pause between tries is at its longest now
    before = app.cpu_seconds()
    time.sleep(3)
    busy = app.cpu_seconds() - before
    c.check(busy < 0.75, f"the tries used {busy:.2f} s of processor time in 3 s")
    ini = os.path.join(work, "ZELVON.INI")
    saved_before = os.path.getmtime(ini)
    closed = time.monotonic()
    app.close_via_wm()
    c.equal(app.wait_exit(timeout=10), 0, "close exits with 0")
    took = time.monotonic() - closed
    c.check(took < 5, f"the close took {took:.1f} s")
    c.check(os.path.getmtime(ini) > saved_before, "the settings were saved at the close")
    value = s.profile_tool(work, "get", "reopenLink").strip()
    c.equal(value, "on", "the preference is kept")


def main():
    args = harness.parse_args(__doc__)
    c = harness.Checks()
    for name, fn in (("socket", case_socket), ("pty", case_pty),
                     ("close_while_down", case_close_while_down)):
        def run(c, name=name, fn=fn):
            with harness.Session(args.build, f"reconnect-{name}", args.keep) as s:
                fn(c, s)
        c.case(name, run)
    return c.finish()


if __name__ == "__main__":
    sys.exit(main())
