#!/usr/bin/env python3
"""End-to-end: a real kernel's console. Debian's kernel boots under QEMU with its own
initramfs and stops at the initramfs shell, whose busybox line editor asks for the cursor
position (ESC [ 6 n) after every prompt. Zelvon shows the prompt as "(initramfs) " with nothing
of the escape sequence left, in the display and in the log; with the raw choice of the
preferences the sequence is there, as received."""

import os
import sys
import time

sys.dont_write_bytecode = True  # keep the source tree clean when run from CI
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "support"))
import e2e_more as more  # noqa: E402
import harness  # noqa: E402
import qemu_console  # noqa: E402
from test_macros import copy_display, logging_on  # noqa: E402

PROMPT = qemu_console.INITRAMFS_PROMPT


def read_log(work):
    with open(os.path.join(work, "ZELVON.LOG"), encoding="latin-1") as f:
        return f.read()


def run_commands(c, s, target, work, escapes):
    # A pipe has no read time-out; a short quiet time is enough for the shell's answers.
    s.set_profile(work, portName=target.socket_path, escapeSequences=escapes)
    app = s.start_app(work)
    app.wait_window()
    time.sleep(0.5)
    logging_on(c, s, app)
    app.key("Return")  # a fresh prompt
    harness.wait_until("the first prompt in the log",
                       lambda: read_log(work).count("(initramfs)") >= 1, 60)
    app.type_text("echo zelvon-$((6*7))")
    app.key("Return")
    harness.wait_until("the answer and the next prompt in the log",
                       lambda: read_log(work).count("(initramfs)") >= 2, 60)
    time.sleep(1.0)
    return app


def case_prompt(c, s):
    with qemu_console.QemuConsole(s.scratch, debian_initramfs=True) as target:
        work = s.work_dir()
        app = run_commands(c, s, target, work, "remove")
        shown = copy_display(s, app)
        app.close_via_wm()
        c.equal(app.wait_exit(), 0, "close exits with 0")
    log = read_log(work)
    c.equal(log, f"\n{PROMPT}echo zelvon-$((6*7))\nzelvon-42\n{PROMPT}",
            "the log holds the prompts as the shell shows them, and nothing more")
    rows = [row for row in shown if row.strip()]
    c.equal(rows[:2], [f"{PROMPT}echo zelvon-$((6*7))", "zelvon-42"],
            "the display shows the prompt, the command and its answer")
    c.check(rows[-1].rstrip() == PROMPT.rstrip(), f"the last row is the prompt: {rows[-1]!r}")
    residue = [row for row in shown if "\x1b" in row or "[6n" in row]
    c.equal(residue, [], "no row of the display holds a piece of an escape sequence")


def case_raw(c, s):
    with qemu_console.QemuConsole(s.scratch, debian_initramfs=True) as target:
        work = s.work_dir()
        app = run_commands(c, s, target, work, "raw")
        app.close_via_wm()
        c.equal(app.wait_exit(), 0, "close exits with 0")
    log = read_log(work)
    c.check(f"{PROMPT}\x1b[6necho zelvon" in log,
            f"with the raw choice the log holds the query as it came: {log!r}")


def main():
    args = harness.parse_args(__doc__)
    # A machine without QEMU or a kernel fails here, with what to install.
    return harness.run_cases(args, "initramfs-", (("prompt", case_prompt), ("raw", case_raw)),
                             qemu_console.QemuConsoleError, "the initramfs console target")


if __name__ == "__main__":
    sys.exit(main())
