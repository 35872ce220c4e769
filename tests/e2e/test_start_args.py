#!/usr/bin/env python3
"""End-to-end: the command line (a profile folder, a port and a rate for the run, the help
and the version, bad arguments refused before anything opens), File, Exit, and a port used
before offered again by the Parameters dialog."""

import os
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # keep the source tree clean when run from CI
import e2e_more as more  # noqa: E402
import harness  # noqa: E402


def run_zelvon(s, args, cwd, timeout=20):
    try:
        return subprocess.run([s.zelvon, *args], cwd=cwd, env=s.env(), stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        raise harness.HarnessError(f"zelvon {' '.join(args)} did not end within {timeout} s")


def start_with(s, args, cwd):
    app = harness.App(s, s._spawn("zelvon", [s.zelvon, *args], cwd=cwd, env=s.env()))
    app.wait_window()
    return app


def file_exit(s, app):
    """File, Exit from the keyboard, as a user picks it: Alt+F opens File, x is Exit."""
    app.key("alt+f")
    time.sleep(0.5)
    s.xdotool("key", "--clearmodifiers", "x")


def case_profile_port_and_rate(c, s):
    port = s.start_sim("pty")
    boards = s.work_dir("board")
    elsewhere = s.work_dir("elsewhere")
    # The board's folder names a log file of its own, so its profile is seen to be the one used.
    s.set_profile(boards, portName="COM4", baudRate="9600", logFileName="board.log")
    app = start_with(s, ["--profile", boards, port, "19200"], elsewhere)
    shown = [*more.shown_name(port), "19200 8N1", "open"]
    read = more.wait_status(s, app, shown, "the status line")
    c.check(more.reads(read, shown),
            f"the status line names the port, its rate and frame and that it is open ({read!r})")
    sent = more.send_line(s, app, "r", b"")
    c.equal(sent, b"r\r", "the port of the command line is the one open")
    file_exit(s, app)
    c.equal(app.wait_exit(), 0, "File, Exit ends the program with status 0")
    c.equal(s.profile_tool(boards, "get", "portName").strip(), port,
            "the board's ZELVON.INI has the port of the run, as the dialog would store it")
    c.equal(s.profile_tool(boards, "get", "baudRate").strip(), "19200",
            "and the rate of the run")
    c.equal(s.profile_tool(boards, "get", "logFileName").strip(), "board.log",
            "the rest of the board's profile is as it was")
    c.check(not os.path.exists(os.path.join(elsewhere, "ZELVON.INI")),
            "no ZELVON.INI is made in the folder it was started from")
    recent = harness.read_profile_value(os.path.join(boards, "ZELVON.INI"), key="RecentPorts")
    c.equal(recent, port.encode() + b"\n", "the port joins the recent ones, stored beside it")


def case_help_version_and_bad_arguments(c, s):
    work = s.work_dir()
    r = run_zelvon(s, ["--help"], work)
    c.equal(r.returncode, 0, "--help exits with 0")
    c.check(r.stdout.startswith(f"Usage: {s.zelvon} [--profile DIR] [PORT [RATE]]"),
            f"--help prints the usage ({r.stdout.splitlines()[:1]})")
    r = run_zelvon(s, ["--version"], work)
    c.equal((r.returncode, r.stdout.split()[:1]), (0, ["zelvon"]), "--version names the program")
    c.check(len(r.stdout.split()) == 2 and r.stdout.split()[1][0].isdigit(),
            f"and its version ({r.stdout.strip()!r})")
    bad = (
        (["--profile", os.path.join(work, "missing")], "no such directory"),
        (["COM1", "fast"], "RATE fast is not a bit rate"),
        (["COM1", "9600", "8N1"], "too many arguments"),
        (["--colour"], "unknown option --colour"),
        (["--profile"], "--profile needs a directory"),
    )
    for args, message in bad:
        before = set(s.visible_windows("."))
        r = run_zelvon(s, ["--profile", work, *args] if args[0] != "--profile" else args, work)
        what = " ".join(args)
        c.equal(r.returncode, 2, f"{what}: exit status 2")
        c.check(message in r.stderr and "--help" in r.stderr,
                f"{what}: a clear message on stderr ({r.stderr.strip()!r})")
        c.equal(r.stdout, "", f"{what}: nothing on stdout")
        c.equal(set(s.visible_windows(".")) - before, set(), f"{what}: no window shown")
    c.check(not os.path.exists(os.path.join(work, "ZELVON.INI")),
            "no profile was opened for any of them")


def case_recent_port_offered(c, s):
    first = s.start_sim("pty")
    work = s.work_dir()
    app = start_with(s, [first, "9600"], work)
    more.wait_status(s, app, [first, "open"], "the first port open")
    app.close_via_wm()
    c.equal(app.wait_exit(), 0, "the first run ends with 0")
    # A second simulator: the run uses it, and the first one's name is only a recent one.
    first_sim, first_record = s.sim, s.record_path
    second = s.start_sim("pty")
    app = start_with(s, [second], work)
    more.wait_status(s, app, [second, "open"], "the second port open")
    app.key("alt+p")
    harness.wait_until("the Terminal Settings dialog",
                       lambda: s.visible_windows("^Terminal Settings$"), 10)
    dialog = s.visible_windows("^Terminal Settings$")[0]
    s.xdotool("windowactivate", "--sync", str(dialog))
    # The recent names come last in the port list: the list's last item is the first port.
    s.xdotool("key", "--clearmodifiers", "alt+Down")
    time.sleep(0.4)
    s.xdotool("key", "--clearmodifiers", "End")
    s.xdotool("key", "--clearmodifiers", "Return")
    time.sleep(0.3)
    s.screenshot("recent-chosen")
    s.xdotool("key", "--clearmodifiers", "Return")
    read = more.wait_status(s, app, [first, "open"], "the recent port open")
    c.check(more.reads(read, [first, "open"]),
            f"the port used before is offered again and opens ({read!r})")
    s.sim, s.record_path = first_sim, first_record
    got = more.send_line(s, app, "r", b"")
    c.equal(got, b"r\r", "the line typed now reaches the first simulator")
    app.close_via_wm()
    c.equal(app.wait_exit(), 0, "closing exits with 0")
    recent = harness.read_profile_value(os.path.join(work, "ZELVON.INI"), key="RecentPorts")
    c.equal(recent, f"{first}\n{second}\n".encode(), "the recent ports, newest first")


def main():
    args = harness.parse_args(__doc__)
    return harness.run_cases(args, "start_args-", (
        ("profile_port_and_rate", case_profile_port_and_rate),
        ("help_version_and_bad_arguments", case_help_version_and_bad_arguments),
        ("recent_port_offered", case_recent_port_offered),
    ))


if __name__ == "__main__":
    sys.exit(main())
