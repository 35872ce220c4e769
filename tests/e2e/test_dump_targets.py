#!/usr/bin/env python3
"""End-to-end: fm against real targets the test starts. A memory blob loaded into a halted
QEMU guest (-S -device loader) is read through its monitor on a Unix socket, with xp and with
x; a program stopped under gdb is read through gdb on a pseudo-terminal. The layout comes from
zelvon-layout on the program the blob is made by; the members printed must be the compiler's
truth about it."""

import os
import pty
import re
import select
import shutil
import socket
import subprocess
import sys
import threading
import time
import tty

sys.dont_write_bytecode = True  # keep the source tree clean when run from CI
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "support"))
import harness  # noqa: E402
import qemu_console  # noqa: E402
from test_macros import logging_on  # noqa: E402

BLOB_ADDRESS = 0x100000
ADDRESSING_1 = "Addressing error 1. Try .i to page it in."


def tools(s):
    truth = os.path.join(s.build_dir, "tests", "sim_task_truth")
    layout = os.path.join(s.build_dir, "tools", "zelvon-layout", "zelvon-layout")
    for exe in (truth, layout):
        if not os.access(exe, os.X_OK):
            raise harness.HarnessError(f"{exe} is missing: build first")
    return truth, layout


def expected(truth, base):
    """The dump's lines at `base` from the truth program: offset, name and value of each."""
    out = subprocess.run([truth, "--truth"], stdout=subprocess.PIPE, text=True, check=True,
                         timeout=20).stdout
    lines = ["Structure sim_task:"]
    for line in out.splitlines():
        offset, name, *value = line.split()
        address = "%016X" % (base + int(offset, 16))
        if name in ("stats", "u"):
            lines.append(f"{address} {name:<30}")
        elif name == "next":  # a pointer to a structure the layouts know
            lines.append(f"{address} {name:<30} {' '.join(value)} -> sim_task")
        else:
            lines.append(f"{address} {name:<30} {' '.join(value)}")
    return lines


def prepare(s, work, truth, layout, port, dialect, **fields):
    """The listing made as a user's make step makes it, and a profile for the dialect."""
    with open(os.path.join(work, "c.lst"), "w") as f:
        subprocess.run([layout, truth, "sim_task"], stdout=f, check=True, timeout=60)
    s.set_profile(work, portName=port, structFlags="0x11", dumpDialect=dialect, **fields)


def dump(c, s, app, work, command, lines_wanted, timeout=60):
    """Types the fm command and returns the lines of its dump as the log holds them."""
    log = os.path.join(work, "ZELVON.LOG")
    start = os.path.getsize(log) if os.path.exists(log) else 0
    app.type_text(command)
    app.key("Return")

    def taken():
        app.alive()
        with open(log, encoding="latin-1") as f:
            f.seek(start)
            text = f.read()
        if "Structure sim_task:\n" not in text:
            return None
        got = text.split("Structure sim_task:\n", 1)[1].split("\n")
        got = ["Structure sim_task:"] + got
        done = len(got) > lines_wanted or any(l.startswith("Addressing error") for l in got)
        return got[:lines_wanted] if done else None
    return harness.wait_until(f"the dump of {command!r} in the log", taken, timeout)


def run_app(c, s, work):
    app = s.start_app(work)
    app.wait_window()
    time.sleep(0.5)
    logging_on(c, s, app)
    return app


def close_app(c, app):
    app.close_via_wm()
    c.equal(app.wait_exit(), 0, "close exits with 0")


def case_qemu(c, s):
    truth, layout = tools(s)
    qemu = qemu_console.find_qemu()
    blob = os.path.join(s.scratch, "sim_task.bin")
    subprocess.run([truth, "--blob", blob], check=True, timeout=20)
    monitor = os.path.join(s.scratch, "monitor.sock")
    guest = s._spawn("qemu", [qemu, "-nodefaults", "-display", "none", "-S", "-no-reboot",
                              "-accel", os.environ.get("ZELVON_TEST_QEMU_ACCEL", "tcg"),
                              "-m", "64", "-device", f"loader,file={blob},addr={BLOB_ADDRESS:#x}",
                              "-chardev", f"socket,id=mon,path={monitor},server=on,wait=off",
                              "-mon", "chardev=mon,mode=readline"])
    harness.wait_until("QEMU's monitor socket",
                       lambda: guest.poll() is None and os.path.exists(monitor), 30)
    want = expected(truth, BLOB_ADDRESS)
    for dialect, command in (("qemu-xp", "fm 0x100000 sim_task"),
                             ("qemu-x", "fm 0x100000 sim_task")):
        work = s.work_dir(dialect)
        prepare(s, work, truth, layout, monitor, dialect)
        app = run_app(c, s, work)
        got = dump(c, s, app, work, command, len(want))
        c.equal(got, want, f"{dialect}: the members are the blob's truth")
        # Memory the guest does not have: the monitor refuses, Zelvon says so.
        got = dump(c, s, app, work, "fm 0x7f000000 sim_task", 2)
        c.equal(got, ["Structure sim_task:", ADDRESSING_1],
                f"{dialect}: memory the guest lacks is addressing error 1")
        close_app(c, app)
        c.check(guest.poll() is None, f"{dialect}: the guest is still there")


class GdbOnPty:
    """gdb running the truth program on a pseudo-terminal of its own, and a second one whose
    slave Zelvon opens as its serial line; a relay joins the two masters once the test has
    learnt from gdb where the structure lies."""

    def __init__(self, truth):
        if not shutil.which("gdb"):
            raise harness.HarnessError("gdb is not installed: install the Debian package gdb "
                                       "(scripts/install-deps.sh does)")
        self.pid, self.gdb = pty.fork()
        if self.pid == 0:
            os.execvp("gdb", ["gdb", "-q", "-nx", "-ex", "run", truth])
        self.zelvon, self.slave = os.openpty()
        tty.setraw(self.slave)
        self.port = os.ttyname(self.slave)
        self.seen = b""
        self.stop = False
        self.thread = None

    def read_until(self, text, timeout):
        deadline = time.monotonic() + timeout
        while text.encode() not in self.seen:
            if time.monotonic() > deadline:
                raise harness.HarnessError(f"gdb did not print {text!r}; it printed "
                                           f"{self.seen[-300:]!r}")
            r, _, _ = select.select([self.gdb], [], [], 0.2)
            if r:
                self.seen += os.read(self.gdb, 65536)

    def address_of(self, expression):
        self.seen = b""
        os.write(self.gdb, f"print {expression}\r".encode())
        self.read_until("(gdb) ", 30)
        text = re.sub(r"\x1b\[[0-9;?]*[A-Za-z]", "", self.seen.decode("latin-1"))
        m = re.search(r"\) (0x[0-9a-f]+) <", text)
        if not m:
            raise harness.HarnessError(f"gdb did not say where {expression} lies: {text!r}")
        return int(m.group(1), 16)

    def relay(self):
        os.write(self.zelvon, b"(gdb) ")  # the prompt gdb printed last, for the display

        def run():
            while not self.stop:
                r, _, _ = select.select([self.gdb, self.zelvon], [], [], 0.2)
                for fd in r:
                    try:
                        data = os.read(fd, 65536)
                    except OSError:
                        return
                    os.write(self.zelvon if fd == self.gdb else self.gdb, data)
        self.thread = threading.Thread(target=run, daemon=True)
        self.thread.start()

    def close(self):
        self.stop = True
        if self.thread:
            self.thread.join(5)
        try:
            os.kill(self.pid, 9)
            os.waitpid(self.pid, 0)
        except OSError:
            pass
        for fd in (self.gdb, self.zelvon, self.slave):
            try:
                os.close(fd)
            except OSError:
                pass


def case_gdb(c, s):
    truth, layout = tools(s)
    target = GdbOnPty(truth)
    try:
        target.read_until("SIGTRAP", 60)
        target.read_until("(gdb) ", 30)
        base = target.address_of("&g_sim_task")
        target.relay()
        work = s.work_dir("gdb")
        prepare(s, work, truth, layout, target.port, "gdb")
        app = run_app(c, s, work)
        want = expected(truth, base)
        got = dump(c, s, app, work, "fm &g_sim_task sim_task", len(want))
        c.equal(got, want, "gdb: the members are the running program's truth")
        got = dump(c, s, app, work, "fm 0 sim_task", 2)
        c.equal(got, ["Structure sim_task:", ADDRESSING_1],
                "gdb: memory it cannot access is addressing error 1")
        close_app(c, app)
    finally:
        target.close()


def main():
    args = harness.parse_args(__doc__)
    return harness.run_cases(args, "dump_targets_", (("qemu", case_qemu), ("gdb", case_gdb)),
                             qemu_console.QemuConsoleError, "the QEMU target")


if __name__ == "__main__":
    sys.exit(main())
