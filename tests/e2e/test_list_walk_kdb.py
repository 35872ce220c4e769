#!/usr/bin/env python3
"""End-to-end: fl and pointer following against a real kernel stopped in kdb. A small kernel
with kdb, built from Debian's linux-source-6.1 and cached between runs
(tests/support/kdb_kernel.py), boots under QEMU with a few processes and enters kdb on its
serial console, a Unix socket the real program opens. zelvon-layout on the kernel's vmlinux
gives the listing, the dialect is kdb: `fl init_task task_struct.tasks 64 pid,comm` lists the
tasks that kdb's own `ps A` lists, and a button-2 click on the value of init_uts_ns's user_ns
types the fm that follows it to init_user_ns."""

import os
import re
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # keep the source tree clean when run from CI
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "support"))
import e2e_more as more  # noqa: E402
import harness  # noqa: E402
import kdb_kernel  # noqa: E402
import qemu_console  # noqa: E402
from test_macros import logging_on  # noqa: E402

END = re.compile(r"^(End of the list|Stopped|Entry \d+ at \S+: )")


def log_from(work, start, first, done, timeout, app):
    """The log's lines from the line `first` on, once done(lines) holds."""
    log = os.path.join(work, "ZELVON.LOG")

    def taken():
        app.alive()
        with open(log, encoding="latin-1") as f:
            f.seek(start)
            lines = f.read().split("\n")
        for i, line in enumerate(lines):
            if line == first:
                got = lines[i:]
                return got if done(got) else None
        return None
    return harness.wait_until(f"{first!r} and what follows it in the log", taken, timeout)


def run(app, work, command, first, done, timeout=240):
    log = os.path.join(work, "ZELVON.LOG")
    start = os.path.getsize(log) if os.path.exists(log) else 0
    app.type_text(command)
    app.key("Return")
    return log_from(work, start, first, done, timeout, app)


def ps_tasks(text):
    """(pid, command) of every task kdb's ps A lists."""
    tasks = set()
    for line in text.splitlines():
        m = re.match(r"^0x[0-9a-f]+\s+(\d+)\s+\d+\s+\d\s+\d+\s+\S\s+0x[0-9a-f]+\s+\*?(\S.*)$",
                     line.strip())
        if m:
            tasks.add((int(m.group(1)), m.group(2).strip()))
    return tasks


def walked_tasks(lines):
    """(pid, comm) of each entry fl printed, and the entries' count."""
    tasks, entries, pid = [], 0, None
    for line in lines:
        if line.startswith("Entry "):
            entries += 1
            continue
        words = line.split(None, 2)
        if len(words) >= 3 and words[1] == "pid":
            pid = int(words[2], 16)
        elif len(words) >= 2 and words[1] == "comm[16]":
            tasks.append((pid, words[2] if len(words) > 2 else ""))
    return tasks, entries


def word_spans(pixels, band, dark=110, gap=5):
    """(first x, last x) of each word drawn in the band of pixel rows."""
    top, bottom = band
    inked = [any(pixels[y][x] < dark for y in range(top, bottom + 1))
             for x in range(len(pixels[0]))]
    spans, begin, last = [], None, None
    for x, ink in enumerate(inked):
        if not ink:
            continue
        if begin is None:
            begin = x
        elif x - last > gap:
            spans.append((begin, last))
            begin = x
        last = x
    if begin is not None:
        spans.append((begin, last))
    return spans


def case_kdb(c, s):
    started = time.monotonic()
    image, built = kdb_kernel.build(s.scratch)
    c.check(True, (f"the kernel was built in {built:.0f} s" if built else
                   "the kernel came from the cache") +
            f" ({time.monotonic() - started:.1f} s to have it)")
    layout = os.path.join(s.build_dir, "tools", "zelvon-layout", "zelvon-layout")
    work = s.work_dir("kdb")
    with open(os.path.join(work, "c.lst"), "w") as f:
        subprocess.run([layout, image[1], "task_struct", "uts_namespace", "user_namespace",
                        "list_head"], stdout=f, check=True, timeout=120)
    with kdb_kernel.KdbTarget(s.scratch, image) as target:
        # What kdb itself says, read before the program connects.
        tasks = ps_tasks(target.ask("ps A"))
        said = target.ask("init_user_ns")
        m = re.search(r"init_user_ns = 0x([0-9a-f]+)", said)
        if not m or not tasks:
            raise harness.HarnessError(f"kdb did not answer as expected: {said!r} {tasks!r}")
        init_user_ns = int(m.group(1), 16)
        # The idle task is the list's first entry; ps lists it only as a CPU's current task.
        tasks.add((0, "swapper"))
        c.check(len(tasks) >= 8, f"kdb's ps A lists {len(tasks)} tasks")

        s.set_profile(work, portName=target.socket_path, structFlags="0x11", dumpDialect="kdb")
        app = s.start_app(work)
        app.wait_window()
        time.sleep(0.5)
        logging_on(c, s, app)

        t0 = time.monotonic()
        lines = run(app, work, "fl init_task task_struct.tasks 64 pid,comm",
                    "List of task_struct through tasks from init_task:",
                    lambda got: any(END.match(l) for l in got[1:]))
        end = next(l for l in lines[1:] if END.match(l))
        walked, entries = walked_tasks(lines[:lines.index(end)])
        c.check(True, f"fl walked {entries} tasks in {time.monotonic() - t0:.1f} s")
        c.equal(end, f"End of the list: back at the first entry after {entries} entries.",
                "the walk comes back to init_task")
        c.equal(len(walked), entries, "each entry shows its pid and comm")
        c.equal(sorted(walked), sorted(tasks), "fl lists the tasks that kdb's ps A lists")

        lines = run(app, work, "fm init_uts_ns uts_namespace", "Structure uts_namespace:",
                    lambda got: any(l.split()[1:2] == ["ns.inum"] for l in got if l.split()),
                    timeout=60)
        lines = [l for l in lines if l]
        user_ns = [l for l in lines if l.split()[1:2] == ["user_ns"]]
        c.equal(len(user_ns), 1, "fm shows init_uts_ns's user_ns")
        words = user_ns[0].split()
        c.equal(words[2:], ["%016x" % init_user_ns, "->", "user_namespace"],
                "user_ns holds init_user_ns and names its target")

        # The user_ns line's row: the fm's lines are the newest in the display.
        geometry, bands, pixels = more.display_rows(s, app, "uts-namespace", len(lines))
        band = bands[len(bands) - (len(lines) - lines.index(user_ns[0]))]
        # Without the scroll bar at the right edge.
        spans = word_spans(more.text_area(pixels), band)
        if not spans:
            raise harness.HarnessError("the user_ns row shows nothing")
        # The address fills the first 16 columns; the value stands in columns 48 to 63 (an
        # underscore may lie below the band, so words are not told apart by their gaps).
        width = (spans[0][1] - spans[0][0] + 1) / 16.0
        x = int(spans[0][0] + 56 * width)
        c.check(any(a <= x <= b for a, b in spans),
                f"the user_ns row's words lie at {spans}; the click at x {x} is on the value")
        more.pointer(s, app, geometry, x, (band[0] + band[1]) // 2, "click 3")
        time.sleep(0.3)
        s.screenshot("clicked")
        log = os.path.join(work, "ZELVON.LOG")
        start = os.path.getsize(log)
        app.key("Return")
        lines = log_from(work, start, "Structure user_namespace:", lambda got: len(got) > 2,
                         60, app)
        c.equal(lines[1].split()[0], "%016X" % init_user_ns,
                "the click typed fm 0x... user_namespace: Enter dumps init_user_ns")
        harness.close_app(c, app)


def main():
    args = harness.parse_args(__doc__)
    return harness.run_cases(args, "list_walk_kdb_", (("kdb", case_kdb),),
                             (kdb_kernel.KdbKernelError, qemu_console.QemuConsoleError),
                             "the kdb target")


if __name__ == "__main__":
    sys.exit(main())
