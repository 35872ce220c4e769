#!/usr/bin/env python3
"""End-to-end: the real program types fm against the simulator speaking each dump dialect
(kdb with mdr and with md1c, the QEMU monitor with xp and with x, gdb, U-Boot), the dialect
set in the profile with zelvon-profile; the members in the log must be the compiler's truth."""

import os
import sys

sys.dont_write_bytecode = True  # keep the source tree clean when run from CI
import harness  # noqa: E402
from test_dump_targets import close_app, dump, expected, prepare, run_app, tools  # noqa: E402

# name, the simulator's --dialect, dumpDialect, the link, the address typed, where it lies
DIALECTS = [
    ("kdb_mdr", "kdb", "kdb", "pty", "0xffff888000003000", 0xffff888000003000),
    ("kdb_md1c", "kdb", "kdb-md", "pty", "0xffff888000003000", 0xffff888000003000),
    ("qemu_xp", "qemu", "qemu-xp", "socket", "0x3000", 0x3000),
    ("qemu_x", "qemu", "qemu-x", "socket", "0xffff888000003000", 0xffff888000003000),
    ("gdb", "gdb", "gdb", "pty", "&g_sim_task", 0x3000),
    ("u_boot", "u-boot", "u-boot", "pty", "3000", 0x3000),
]


def case_dialect(c, s, sim_dialect, stored, kind, address, at):
    truth, layout = tools(s)
    port = s.start_sim(kind, ["--dialect", sim_dialect])
    work = s.work_dir()
    prepare(s, work, truth, layout, port, stored)
    app = run_app(c, s, work)
    want = expected(truth, at)
    got = dump(c, s, app, work, f"fm {address} sim_task", len(want))
    c.equal(got, want, f"{stored}: the members are the compiler's truth")
    close_app(c, app)
    sent = s.recorded().decode("latin-1")
    c.check("db " not in sent, f"{stored}: no classic request went to the debugger")


def main():
    args = harness.parse_args(__doc__)
    c = harness.Checks()
    for name, *rest in DIALECTS:
        def run(c, name=name, rest=rest):
            with harness.Session(args.build, f"dump_dialects_{name}", args.keep) as s:
                case_dialect(c, s, *rest)
        c.case(name, run)
    return c.finish()


if __name__ == "__main__":
    sys.exit(main())
