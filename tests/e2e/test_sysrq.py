#!/usr/bin/env python3
"""End-to-end: a real kernel's SysRq over a telnet link. Debian's kernel boots under QEMU with
its serial port on a telnet chardev and sysrq_always_enabled=1; Zelvon opens it by the name
telnet:127.0.0.1:PORT, and Alt+Q then h sends a break and the key: the kernel prints its
"sysrq: HELP" line, which the display and the log show, and the shell answers as before.
Send break (Alt+B) on a Unix socket and on a pseudo-terminal gives the alert and sends
nothing: the simulator behind them records no byte."""

import os
import sys
import time

sys.dont_write_bytecode = True  # keep the source tree clean when run from CI
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "support"))
import harness  # noqa: E402
import qemu_console  # noqa: E402
from test_alerts_help import alert_lines, close_alert  # noqa: E402
from test_macros import copy_display, logging_on  # noqa: E402

PROMPT = qemu_console.PROMPT
HELP = "sysrq: HELP : "


def read_log(work):
    with open(os.path.join(work, "ZELVON.LOG"), encoding="latin-1") as f:
        return f.read()


def press_in_dialog(s, title, key):
    harness.wait_until(f"the {title} dialog", lambda: s.visible_windows(f"^{title}$"), 10)
    dialog = s.visible_windows(f"^{title}$")[0]
    s.xdotool("windowactivate", "--sync", str(dialog))
    s.xdotool("key", "--clearmodifiers", key)
    harness.wait_until(f"the {title} dialog to close",
                       lambda: not s.visible_windows(f"^{title}$"), 10)


def case_sysrq_help(c, s):
    with qemu_console.QemuConsole(s.scratch, telnet=True) as target:
        work = s.work_dir()
        c.check(target.link_name.startswith("telnet:127.0.0.1:"), target.link_name)
        s.set_profile(work, portName=target.link_name)
        app = s.start_app(work)
        app.wait_window()
        time.sleep(0.5)
        logging_on(c, s, app)
        app.key("Return")
        harness.wait_until("the shell's prompt in the log",
                           lambda: PROMPT in read_log(work), 60)
        app.key("alt+q")
        press_in_dialog(s, "SysRq", "h")
        harness.wait_until("the kernel's SysRq help in the log",
                           lambda: HELP in read_log(work), 60)
        # The shell goes on as before: the key went to SysRq, not to it.
        app.type_text("echo zelvon-$((6*7))")
        app.key("Return")
        harness.wait_until("the shell's answer in the log",
                           lambda: "\nzelvon-42\n" in read_log(work), 60)
        time.sleep(0.5)
        shown = copy_display(s, app)
        c.equal(app.others(), [], "no alert, no dialog left open")
        app.close_via_wm()
        c.equal(app.wait_exit(), 0, "close exits with 0")
    log = read_log(work)
    help_lines = [line for line in log.splitlines() if HELP in line]
    c.equal(len(help_lines), 1, "the log holds the kernel's help line once")
    c.check("loglevel(0-9)" in help_lines[0] and "show-task-states(t)" in help_lines[0],
            f"the help line lists the keys: {help_lines[0]!r}")
    c.check(not any(line.startswith("h") and PROMPT not in line for line in log.splitlines()),
            "the key was not typed into the shell")
    rows = [row for row in shown if row.strip()]
    c.check(any(HELP in row and "loglevel(0-9)" in row for row in rows),
            f"the display shows the help line: {rows!r}")
    c.check(any(row == "zelvon-42" for row in rows), "and the shell's answer after it")
    c.check(not any("\xff" in row for row in rows), "no telnet command shows in the display")


def refused(c, s, kind, what):
    port = s.start_sim(kind)
    work = s.work_dir()
    s.set_profile(work, portName=port)
    app = s.start_app(work)
    app.wait_window()
    time.sleep(0.5)
    app.key("alt+b")
    alert = app.wait_alert("Zelvon")
    c.equal(alert_lines(s, alert, f"break-{kind}"), 1, f"the alert says why in one line ({what})")
    close_alert(s, alert)
    app.key("alt+q")
    press_in_dialog(s, "SysRq", "t")
    close_alert(s, app.wait_alert("Zelvon"))
    time.sleep(0.5)
    c.equal(s.recorded(), b"", f"nothing was sent on the {what}")
    app.type_text("r")
    app.key("Return")
    harness.wait_until("the command after the alerts",
                       lambda: s.recorded() == b"r\r", 15)
    c.check(True, f"the {what} still takes commands")
    app.close_via_wm()
    c.equal(app.wait_exit(), 0, "close exits with 0")


def case_refused_on_socket(c, s):
    refused(c, s, "socket", "Unix socket")


def case_refused_on_pty(c, s):
    refused(c, s, "pty", "pseudo-terminal")


def main():
    args = harness.parse_args(__doc__)
    return harness.run_cases(args, "sysrq-", (("help", case_sysrq_help),
                                              ("refused-socket", case_refused_on_socket),
                                              ("refused-pty", case_refused_on_pty)),
                             qemu_console.QemuConsoleError, "the telnet console target")


if __name__ == "__main__":
    sys.exit(main())
