#!/usr/bin/env python3
"""End-to-end: the real program walks the simulator's lists with fl in every dump dialect
(the classic one, kdb with mdr and with md1c, the QEMU monitor with xp and with x, gdb,
U-Boot): the circle of embedded list heads and the null-terminated chain, with fields and
without, and each stop (back at the start, a null pointer, the count, a loop, a refused
read), as the log holds them. The layouts come from zelvon-layout on the program built from
the simulator's header; the expected entries from the lists that header describes."""

import os
import re
import subprocess
import sys

sys.dont_write_bytecode = True  # keep the source tree clean when run from CI
import harness  # noqa: E402
from test_dump_targets import close_app, run_app, tools  # noqa: E402

JOBS, SLOT, UNMAPPED = 0x34000, 0x40, 0x50000
# As tools/zelvon-sim/sim_list.h lays the lists out.
LINK_NEXT = [3, 4, 0, 1, 2, 5, 6, 7, 8, 9]
CHAIN = [1, 2, 3, 4, None, 6, 7, 6, 9, "unmapped"]
NAMES = ["idle", "init", "pager", "netd", "logger", "shell", "timer", "sched", "lost", "stray"]

# name, the simulator's --dialect, dumpDialect, the link, how an address is typed
DIALECTS = [
    ("classic", "classic", "classic", "socket", "30:%x"),
    ("kdb_mdr", "kdb", "kdb", "pty", "0x%x"),
    ("kdb_md1c", "kdb", "kdb-md", "socket", "0x%x"),
    ("qemu_xp", "qemu", "qemu-xp", "socket", "0x%x"),
    ("qemu_x", "qemu", "qemu-x", "pty", "0x%x"),
    ("gdb", "gdb", "gdb", "pty", "0x%x"),
    ("u_boot", "u-boot", "u-boot", "pty", "%x"),
]

END = re.compile(r"^(End of the list|Stopped|Entry \d+ at \S+: )")


def job(n):
    return JOBS + n * SLOT


def shown(classic, at):
    return "0030:%08X" % at if classic else "%016X" % at


def pointer(to, link):
    if to is None:
        return 0
    return UNMAPPED if to == "unmapped" else job(to) + link


def member(classic, at, name, value=None):
    return f"{shown(classic, at)} {name:<30}" + ("" if value is None else f" {value}")


def entry(classic, index, n, fields):
    at = job(n)
    prev = LINK_NEXT.index(n)
    lines = [f"Entry {index} at {shown(classic, at)}:",
             member(classic, at, "id", "%08x" % (100 + n))]
    if not fields:
        lines += [member(classic, at + 4, "state", "%08x" % (n % 3)),
                  member(classic, at + 8, "link"),
                  member(classic, at + 8, "link.next",
                         "%016x -> sim_link" % pointer(LINK_NEXT[n], 8)),
                  member(classic, at + 16, "link.prev", "%016x -> sim_link" % pointer(prev, 8))]
    lines.append(member(classic, at + 24, "name[16]", NAMES[n]))
    if not fields:
        lines += [member(classic, at + 40, "chain", "%016x -> sim_job" % pointer(CHAIN[n], 0)),
                  member(classic, at + 48, "ticks", "%016x" % (1000 * n))]
    return lines


# what, MEMBER, the first job, what follows TAG.MEMBER, fields only, the jobs, the last line
WALKS = [
    ("the circle with fields", "link", 0, " 32 id,name", True, [0, 3, 1, 4, 2],
     lambda cl: "End of the list: back at the first entry after 5 entries."),
    ("the circle, whole entries", "link", 0, "", False, [0, 3, 1, 4, 2],
     lambda cl: "End of the list: back at the first entry after 5 entries."),
    ("the chain with fields", "chain", 0, " id,name", True, [0, 1, 2, 3, 4],
     lambda cl: "End of the list: a null pointer after 5 entries."),
    ("the chain, whole entries", "chain", 0, "", False, [0, 1, 2, 3, 4],
     lambda cl: "End of the list: a null pointer after 5 entries."),
    ("the count", "link", 0, " 3 id,name", True, [0, 3, 1],
     lambda cl: "Stopped after 3 entries, as many as asked for; the next entry is at "
                f"{shown(cl, job(4))}."),
    ("a loop", "chain", 5, " name,id", True, [5, 6, 7],
     lambda cl: f"Stopped after 3 entries: entry 2 points to entry 1 at {shown(cl, job(6))} "
                "again, a loop that does not pass the first entry."),
    ("a refused read", "chain", 8, " id,name", True, [8, 9],
     lambda cl: f"Entry 2 at {shown(cl, UNMAPPED)}: Addressing error 1. Try .i to page it in."),
]


def walk(app, work, command, first):
    """Types the fl command; the log's lines from its heading to the line that ends it."""
    log = os.path.join(work, "ZELVON.LOG")
    start = os.path.getsize(log) if os.path.exists(log) else 0
    app.type_text(command)
    app.key("Return")

    def taken():
        app.alive()
        with open(log, encoding="latin-1") as f:
            f.seek(start)
            lines = f.read().split("\n")
        if first not in lines:
            return None
        lines = lines[lines.index(first):]
        for i, line in enumerate(lines[1:], 1):
            if END.match(line):
                return lines[:i + 1]
        return None
    return harness.wait_until(f"the walk of {command!r} in the log", taken, 60)


def case_dialect(c, s, sim_dialect, stored, kind, typed):
    truth, layout = tools(s)
    port = s.start_sim(kind, ["--dialect", sim_dialect])
    work = s.work_dir()
    with open(os.path.join(work, "c.lst"), "w") as f:
        subprocess.run([layout, truth, "sim_job", "sim_link"], stdout=f, check=True, timeout=60)
    s.set_profile(work, portName=port, structFlags="0x11", dumpDialect=stored)
    app = run_app(c, s, work)
    classic = stored == "classic"
    for what, link, first, more, fields, jobs, last in WALKS:
        address = typed % job(first)
        heading = f"List of sim_job through {link} from {address}:"
        want = [heading]
        for i, n in enumerate(jobs):
            want += entry(classic, i, n, fields)
        want.append(last(classic))
        got = walk(app, work, f"fl {address} sim_job.{link}{more}", heading)
        c.equal(got, want, f"{stored}: {what}")
    close_app(c, app)
    if not classic:
        sent = s.recorded().decode("latin-1")
        c.check("db " not in sent, f"{stored}: no classic request went to the debugger")


def main():
    args = harness.parse_args(__doc__)
    c = harness.Checks()
    for name, *rest in DIALECTS:
        def run(c, name=name, rest=rest):
            with harness.Session(args.build, f"list_walk_{name}", args.keep) as s:
                case_dialect(c, s, *rest)
        c.case(name, run)
    return c.finish()


if __name__ == "__main__":
    sys.exit(main())
