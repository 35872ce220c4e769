#!/usr/bin/env python3
"""End-to-end: characters beyond ASCII as a user types, sends and copies them under X: typed
with the keyboard they reach the debugger as UTF-8 (or, with encoding=latin-1, as their byte),
in line mode and in direct mode, and the marked lines go to the clipboard as UTF-8.

The keyboard is a German one, whose keys type these characters (ü, ß, µ, °, € on AltGr+E),
so that no key has to be bound to a character for the moment it is typed, which a program may
read after the binding has gone again."""

import subprocess
import sys
import time

sys.dont_write_bytecode = True  # keep the source tree clean when run from CI
import e2e_more as more  # noqa: E402
import harness  # noqa: E402

CLIP_SENTINEL = "left here by the test"


TEXT = "echo Grüße µs °C 5€"


def start(c, s, **preferences):
    harness._run(["setxkbmap", "-layout", "de"], env=s.env())
    port = s.start_sim("pty")
    work = s.work_dir()
    s.set_profile(work, text_defaults=True, portName=port, **preferences)
    app = s.start_app(work)
    app.wait_window()
    time.sleep(0.5)
    return app


def typed_line(c, s, app, text, expected, what):
    """Types `text` and Enter; checks that the debugger got `expected` and a carriage return."""
    before = s.recorded()
    app.type_text(text)
    app.key("Return")
    got = more.settle_recorded(s, before + expected + b"\r", what)
    c.equal(got[len(before):], expected + b"\r", what)


def case_utf8_line_and_copy(c, s):
    app = start(c, s)
    typed_line(c, s, app, TEXT, TEXT.encode("utf-8"),
               "a line typed in UTF-8 reaches the debugger as UTF-8")

    # The simulator echoes the line after its prompt and answers below it; mark the echo, the
    # answer and the new prompt from the lowest row up and copy them with Ctrl+Insert.
    geometry, bands, _ = more.display_rows(s, app, "typed", 3)
    lowest, third = bands[-1], bands[-3]
    subprocess.run(["xclip", "-i", "-selection", "clipboard"], input=CLIP_SENTINEL.encode(),
                   env=s.env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=10, check=True)
    x = 20
    more.pointer(s, app, geometry, x, (lowest[0] + lowest[1]) // 2, "mousedown 1")
    more.pointer(s, app, geometry, x + 10, (third[0] + third[1]) // 2)
    more.pointer(s, app, geometry, x + 20, (third[0] + third[1]) // 2, "mouseup 1")
    time.sleep(0.2)
    app.key("ctrl+Insert")
    got = [b""]

    def changed():
        try:
            got[0] = more.selection(s)
        except harness.HarnessError:
            return False
        return got[0] != CLIP_SENTINEL.encode()
    try:
        harness.wait_until("the clipboard to take the marked lines", changed, 5)
    except harness.HarnessError:
        pass
    c.check((TEXT + "\r\n").encode("utf-8") in got[0],
            f"the clipboard holds the echoed line in UTF-8 (it holds {got[0]!r})")
    harness.close_app(c, app)


def case_latin1_line(c, s):
    app = start(c, s, encoding="latin-1")
    typed_line(c, s, app, TEXT, TEXT.replace("€", "?").encode("latin-1"),
               "with encoding=latin-1 a line goes a byte a character, one Latin-1 lacks as ?")
    harness.close_app(c, app)


def case_direct_mode(c, s):
    app = start(c, s)
    app.key("alt+d")
    time.sleep(0.5)
    before = s.recorded()
    app.type_text("ü€ß")
    want = before + "ü€ß".encode("utf-8")
    got = more.settle_recorded(s, want, "keys typed in direct mode")
    c.equal(got[len(before):], "ü€ß".encode("utf-8"),
            "in direct mode each character goes at once as its UTF-8 bytes")
    app.key("alt+d")
    time.sleep(0.3)
    harness.close_app(c, app)


def main():
    args = harness.parse_args(__doc__)
    return harness.run_cases(args, "typed-", (("utf8_line_and_copy", case_utf8_line_and_copy),
                                              ("latin1_line", case_latin1_line),
                                              ("direct_mode", case_direct_mode)))


if __name__ == "__main__":
    sys.exit(main())
