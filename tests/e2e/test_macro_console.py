#!/usr/bin/env python3
"""End-to-end: macros against a real shell on a serial console. A small Linux system runs
under QEMU with its console on a Unix socket; Zelvon connects to it as a pipe link, and the
lines a macro collects (and says into the log) are exactly what the target printed, in order."""

import os
import sys
import time

sys.dont_write_bytecode = True  # keep the source tree clean when run from CI
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "support"))
import e2e_more as more  # noqa: E402
import harness  # noqa: E402
import qemu_console  # noqa: E402
from test_macros import logging_on  # noqa: E402

# A file on the target, printed with cat: leading blanks, tabs, an empty line, quotes and
# REXX's own special characters must all come through as they are. (Trailing blanks do not:
# captured lines lose them, as the macro interface promises.)
LINES = ["line %03d of the target's file: %s" % (i, word)
         for i, word in enumerate(["alpha", "'quoted'", '"double"', "semi;colon", "a\tb",
                                   "  leading", "|pipe|", "%percent", "back\\slash"] * 15)]
LINES[40] = ""
LINES[41] = "    indented after an empty line"

# Says every line of each command's answer after "got: ", leaving out the echo of the
# command line itself, which is the first line of each answer; then leaves a file behind to
# say that it is done.
COLLECT = """call run 'echo alpha'
call run 'cat /lines.txt'
call run 'seq 1 250'
call lineout 'collected.done', 'done'
call lineout 'collected.done'
exit
run: procedure
  queue arg(1)
  first = 1
  do while queued() > 0
    line = getline()
    if first then first = 0
    else say 'got:' line
  end
  return
"""


def case_console(c, s):
    with qemu_console.QemuConsole(s.scratch, files={"lines.txt": "\n".join(LINES) + "\n"}) as t:
        work = s.work_dir()
        with open(os.path.join(work, "collect.cmd"), "w") as f:
            f.write(COLLECT)
        # A pipe has no read time-out; the capture's quiet time decides when an answer is
        # complete, and one second leaves room for a loaded machine's emulation.
        s.set_profile(work, portName=t.socket_path, comSpecialTimeout=100)
        app = more.start_app_with(s, work)
        app.wait_window()
        time.sleep(0.5)
        logging_on(c, s, app)
        app.type_text("*collect")
        app.key("Return")
        log_path = os.path.join(work, "ZELVON.LOG")
        harness.wait_until("the macro to collect the three answers",
                           lambda: app.alive() and os.path.exists(
                               os.path.join(work, "collected.done")), 90)
        time.sleep(more.SETTLE_S)
        app.close_via_wm()
        c.equal(app.wait_exit(), 0, "close exits with 0")
    with open(log_path, encoding="latin-1") as f:
        log = f.read()
    got = [line[len("got: "):] for line in log.split("\n") if line.startswith("got: ")]
    expected = ["alpha"] + LINES + [str(i) for i in range(1, 251)]
    c.equal(len(got), len(expected), "the macro collected as many lines as the target printed")
    c.equal(got, expected, "the collected lines are the target's, in order")


def main():
    args = harness.parse_args(__doc__)
    c = harness.Checks()

    def run(c):
        with harness.Session(args.build, "macro_console", args.keep) as s:
            try:
                case_console(c, s)
            except qemu_console.QemuConsoleError as e:
                # A machine without QEMU or a kernel fails here, with what to install.
                raise harness.HarnessError(f"the serial console target: {e}")
    c.case("console", run)
    return c.finish()


if __name__ == "__main__":
    sys.exit(main())
