#!/usr/bin/env python3
"""End-to-end: REXX macros as a user runs them: *walk shows what it says in the display and,
with logging on, in the log; Break reaches the debugger while a macro keeps the window busy;
closing during an endless macro ends the process by the watchdog."""

import os
import re
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # keep the source tree clean when run from CI
import e2e_more as more  # noqa: E402
import harness  # noqa: E402

MACROS = os.path.join(harness.SOURCE_DIR, "macros")
WATCHDOG_S = 16

# What *walk 30:1000 says: the text at 30:1000 begins "Zelv", a pointer to nowhere.
WALK_1000 = [
    "entry 1 at 30:1000",
    "  0030:00001000 5a 65 6c 76 6f 6e 20 73-69 6d 75 6c 61 74 65 64  Zelvon simulated",
    "  0030:00001010 20 6b 65 72 6e 65 6c 20-6d 65 6d 6f 72 79 2e 20   kernel memory.",
    "entry 2 at 30:766c655a",
    "walk: Page not present at %766c655a",
    "walk: 1 entry",
]


def start(s, work, **environment):
    port = s.start_sim("pty")
    s.set_profile(work, portName=port)
    env = {"PATH": MACROS + ":" + os.environ.get("PATH", "/usr/bin:/bin")}
    env.update(environment)
    app = more.start_app_with(s, work, **env)
    app.wait_window()
    time.sleep(0.5)
    return app


def logging_on(c, s, app):
    """Alt+L, the Logging box on, Overwrite: the way a user starts the log."""
    app.key("alt+l")
    harness.wait_until("the Logfile Settings dialog",
                       lambda: s.visible_windows("^Logfile Settings$"), 10)
    dialog = s.visible_windows("^Logfile Settings$")[0]
    s.xdotool("windowactivate", "--sync", str(dialog))
    s.xdotool("key", "--clearmodifiers", "space")  # the box has the focus first
    time.sleep(0.2)
    s.xdotool("key", "--clearmodifiers", "Return")  # the default button: Overwrite
    want = more.title_status(logging=True)
    c.equal(more.wait_title(s, app, want, "the title to show logging"), want,
            "the title shows Logging")


def copy_display(s, app):
    """Marks every text row of the display with the mouse and copies it with Alt+Y."""
    geometry, bands, _ = more.display_rows(s, app, "display", 2)
    top, bottom = bands[0], bands[-1]
    subprocess.run(["xclip", "-i", "-selection", "clipboard"], input=b"sentinel",
                   env=s.env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=10, check=True)
    y0, y1 = (top[0] + top[1]) // 2, (bottom[0] + bottom[1]) // 2
    more.pointer(s, app, geometry, 20, y0, "mousedown 1")
    more.pointer(s, app, geometry, 30, (y0 + y1) // 2)
    more.pointer(s, app, geometry, 40, y1, "mouseup 1")
    time.sleep(0.2)
    app.key("alt+y")
    harness.wait_until("the clipboard to take the marked lines",
                       lambda: more.selection(s) != b"sentinel", 5)
    return more.selection(s).decode("latin-1").split("\r\n")


def case_walk(c, s):
    work = s.work_dir()
    app = start(s, work)
    logging_on(c, s, app)
    app.type_text("*walk 30:1000")
    app.key("Return")
    more.wait_recorded(s, b"db 30:1000 l20\rdb 30:766c655a l20\r\r",
                       "the macro's two dumps and the carriage return after the run", 30)
    # The display: the prompt the macro found there, unfinished, then what the macro said on
    # lines of its own, and the fresh prompt the closing carriage return brought.
    shown = copy_display(s, app)
    said = ["##"] + WALK_1000
    c.equal(shown[:len(said)], said, "the display shows what *walk 30:1000 said, in order")
    c.check("##" in shown[len(said):], "after the run the debugger's prompt is shown again")
    # The whole chain, as a kernel developer walks it.
    app.type_text("*walk 30:30000")
    app.key("Return")
    harness.wait_until("the walk of the chain to end",
                       lambda: s.recorded().endswith(b"db 30:000300c0 l20\r\r"), 30)
    time.sleep(more.SETTLE_S)
    app.close_via_wm()
    c.equal(app.wait_exit(), 0, "close exits with 0")
    with open(os.path.join(work, "ZELVON.LOG"), encoding="latin-1") as f:
        log = f.read()
    c.check("\n".join(WALK_1000) + "\n" in log,
            "the log holds what *walk 30:1000 said, line for line")
    # An entry line begins a line of its own, also after the prompt the run before it left.
    entries = [line for line in log.split("\n") if re.match(r"entry \d+ at ", line)]
    c.equal(len(entries), 8 + 2, "the log holds both walks: 2 entry lines, then 8")
    c.check(log.rstrip("#\n").endswith("walk: the chain ends here\nwalk: 8 entries"),
            "the chain's walk ends at its null pointer after 8 entries")


def case_break_during_macro(c, s, keys):
    work = s.work_dir()
    with open(os.path.join(work, "waitbreak.cmd"), "w") as f:
        f.write("do until pos('Break-in', line) > 0\n"
                "  line = getline()\n"
                "end\n"
                "say 'the macro saw:' line\n")
    app = start(s, work)
    logging_on(c, s, app)
    app.type_text("*waitbreak")
    app.key("Return")
    time.sleep(1.5)
    c.equal(s.recorded(), b"", "the macro runs and has sent nothing yet")
    app.key(keys)
    got = more.received(s, b"\x03\r", timeout=15)
    c.equal(got, b"\x03\r", f"{keys} reached the debugger as Break during the macro; the "
            "macro then ended with its carriage return")
    time.sleep(more.SETTLE_S)
    app.close_via_wm()
    c.equal(app.wait_exit(), 0, "close exits with 0")
    with open(os.path.join(work, "ZELVON.LOG"), encoding="latin-1") as f:
        log = f.read()
    c.check("the macro saw: Break-in: debugger entered at 0158:fff0a2c4\n" in log,
            "the macro read the debugger's answer to the break")


def case_close_during_endless_macro(c, s):
    work = s.work_dir()
    with open(os.path.join(work, "forever.cmd"), "w") as f:
        f.write("do forever\nend\n")
    app = start(s, work)
    app.type_text("*forever")
    app.key("Return")
    time.sleep(1)
    started = time.monotonic()
    app.close_via_wm()
    code = app.wait_exit(WATCHDOG_S + 20)
    seconds = time.monotonic() - started
    c.equal(code, 2, "the watchdog ends a process whose engine runs an endless macro")
    c.check(14 <= seconds <= 25, f"about {WATCHDOG_S} s after the close (took {seconds:.1f} s)")


def main():
    args = harness.parse_args(__doc__)
    c = harness.Checks()
    for name, fn, extra in (("walk", case_walk, ()),
                            ("break_ctrl_pause", case_break_during_macro, ("ctrl+Pause",)),
                            ("break_ctrl_c", case_break_during_macro, ("ctrl+c",)),
                            ("close_during_endless_macro", case_close_during_endless_macro, ())):
        def run(c, name=name, fn=fn, extra=extra):
            with harness.Session(args.build, f"macros_{name}", args.keep) as s:
                fn(c, s, *extra)
        c.case(name, run)
    return c.finish()


if __name__ == "__main__":
    sys.exit(main())
