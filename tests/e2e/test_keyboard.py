#!/usr/bin/env python3
"""End-to-end: the keyboard as a user types, checked against the bytes the debugger received:
history recall with its wrap, F-key programs, direct mode, Break and the title bar."""

import sys
import time

sys.dont_write_bytecode = True  # keep the source tree clean when run from CI
import e2e_more as more  # noqa: E402
import harness  # noqa: E402

# Two commands of at least the default minimum saved length (2).
LINE_A = "db 10 l8"
LINE_B = "help"


def start(s, **profile):
    port = s.start_sim("pty")
    work = s.work_dir()
    s.set_profile(work, portName=port)
    for name, value in profile.items():
        s.profile_tool(work, "set", f"{name}={value}")
    app = s.start_app(work)
    app.wait_window()
    others = app.others()
    if others:
        raise harness.HarnessError(f"an alert or dialog is open after start-up: {others}")
    # The window is shown once the engine has opened the link; let the client enable itself.
    time.sleep(0.5)
    return app


def close(c, app):
    app.close_via_wm()
    c.equal(app.wait_exit(), 0, "close exits with 0")


def case_history(c, s):
    app = start(s)
    sent = more.send_line(s, app, LINE_A, b"")
    sent = more.send_line(s, app, LINE_B, sent)
    # Each Return shows what the recall left in the entry field. Sending a recalled line
    # equal to the newest one leaves the history as it was and resets the cursor, so each
    # row starts from no cursor again, with the history a, b until a is sent again.
    rows = ((["Up"], LINE_B, "Up recalls the newest line"),
            (["Up"] * 3, LINE_B, "Up, Up, Up recalls b, a and wraps to b"),
            (["Down"] * 2, LINE_B, "Down from no cursor starts at the oldest line"),
            (["Up"] * 2, LINE_A, "Up, Up recalls a"),
            # Now a, b, a: without Esc forgetting the cursor this would end on a.
            (["Down", "Down", "Escape", "Up", "Up"], LINE_B,
             "after Esc the recall starts again from the newest line"))
    for keys, expected, what in rows:
        app.key(*keys, "Return")
        want = sent + expected.encode() + b"\r"
        got = more.settle_recorded(s, want, f"{' '.join(keys)}, then Return")
        c.equal(got[len(sent):], want[len(sent):], f"{what} ({' '.join(keys)})")
        sent = got
    close(c, app)


def case_function_keys(c, s):
    app = start(s, **{"functionKeys[12].text": LINE_A, "functionKeys[12].submitWithEnter": 1,
                      "functionKeys[24].text": LINE_B, "functionKeys[24].submitWithEnter": 0})
    app.key("shift+F1")
    want = LINE_A.encode() + b"\r"
    got = more.settle_recorded(s, want, "Shift+F1 with its Enter flag set")
    c.equal(got, want, "Shift+F1 (entry 12, Enter flag set) sends its text at once")
    # Entry 24 has no Enter flag: its text waits in the entry field for the user's Return.
    app.key("ctrl+F1")
    time.sleep(0.5)
    c.equal(s.recorded(), want, "Ctrl+F1 (entry 24, no Enter flag) sends nothing by itself")
    app.key("Return")
    want += LINE_B.encode() + b"\r"
    got = more.settle_recorded(s, want, "Return after Ctrl+F1")
    c.equal(got, want, "Return sends entry 24's text")
    # The program sent with Enter went through the history like a typed line.
    app.key("Up", "Up", "Return")
    want += LINE_A.encode() + b"\r"
    got = more.settle_recorded(s, want, "Up, Up, Return after the F-key lines")
    c.equal(got, want, "the line Shift+F1 sent is in the history")
    # F10 is reserved: it opens the menu bar and types nothing (its entry holds "n/a").
    app.key("F10")
    time.sleep(0.5)
    types = app.window_types()
    c.check("POPUP_MENU" in types or "DROPDOWN_MENU" in types,
            f"F10 opens a menu of the menu bar (window types {types})")
    app.key("Escape", "Escape")
    time.sleep(0.3)
    app.type_text("r")
    app.key("Return")
    want += b"r\r"
    got = more.settle_recorded(s, want, "F10, Esc, Esc, then r and Return")
    c.equal(got, want, "F10 typed nothing into the command line")
    close(c, app)


# Key presses in direct mode and the one byte each writes, or none. Keys that write nothing
# sit between keys that do, so a stray byte shows as a wrong sequence.
DIRECT_KEYS = [
    ("ctrl+c", b"\x03"),
    ("ctrl+x", b""),
    ("x", b"x"),
    ("space", b" "),
    ("shift+x", b"X"),
    ("ctrl+a", b"\x01"),
    ("Up", b""),
    ("F1", b""),
    ("alt+x", b""),
    ("Tab", b"\t"),
    ("BackSpace", b"\b"),
    ("ctrl+d", b"\x04"),
    ("Escape", b"\x1b"),
    ("Return", b"\r"),
]


def case_direct_mode(c, s):
    app = start(s)
    app.key("alt+d")
    time.sleep(0.5)
    sent = b""
    for key, byte in DIRECT_KEYS:
        app.key(key)
        want = sent + byte
        if byte:
            got = more.wait_recorded(s, want, f"direct mode: {key}")
        else:
            time.sleep(0.3)
            got = s.recorded()
        c.equal(got[len(sent):], byte, f"direct mode: {key} writes {byte!r}")
        sent = got
    time.sleep(0.5)
    c.equal(s.recorded(), sent, "direct mode: nothing more was written")

    # Back in line mode keys edit the entry field again and Return sends the line.
    app.key("alt+d")
    time.sleep(0.5)
    got = more.send_line(s, app, "r", sent)
    c.equal(got[len(sent):], b"r\r", "after Alt+D again a typed line is sent with Return")
    close(c, app)


def case_break(c, s, keys):
    app = start(s)
    plain = more.title_status()
    review = more.title_status(review=True)
    sent = more.send_line(s, app, "r", b"")
    app.key("Prior")
    title = more.wait_title(s, app, review, "the title to show review mode")
    c.equal(title, review, "PgUp enters review mode; the title shows it")
    app.key(keys)
    got = more.received(s, sent + b"\x03", timeout=5)
    c.equal(got[len(sent):], b"\x03", f"{keys} sends 0x03")
    title = more.wait_title(s, app, plain, "the title to lose review mode")
    c.equal(title, plain, f"{keys} leaves review mode; the title's review field is blank")
    close(c, app)


def case_title(c, s):
    app = start(s)
    for label, keys, review in (("PgUp", "Prior", True), ("Esc", "Escape", False),
                                ("Shift+Up", "shift+Up", True), ("Down", "Down", False)):
        want = more.title_status(review=review)
        app.key(keys)
        title = more.wait_title(s, app, want, f"the title after {label}")
        c.equal(title, want, f"after {label} the title is exactly {want!r}")

    # In review mode Up scrolls instead of recalling, and Enter sends the (still empty)
    # line and leaves review mode.
    sent = more.send_line(s, app, LINE_B, b"")
    app.key("Prior")
    more.wait_title(s, app, more.title_status(review=True), "review mode")
    app.key("Up", "Return")
    got = more.settle_recorded(s, sent + b"\r", "Up and Return in review mode")
    c.equal(got[len(sent):], b"\r", "Up in review mode recalls nothing; Return sends the line")
    want = more.title_status()
    c.equal(more.wait_title(s, app, want, "Enter to leave review mode"), want,
            "Enter in review mode returns to the newest output")
    sent = got
    # Pause alternates XOFF and XON.
    for press, byte in enumerate((b"\x13", b"\x11", b"\x13"), 1):
        app.key("Pause")
        got = more.received(s, sent + byte, timeout=5)
        c.equal(got[len(sent):], byte, f"Pause press {press} sends {byte!r}")
        sent = got
    close(c, app)


def main():
    args = harness.parse_args(__doc__)
    c = harness.Checks()
    cases = (("history", case_history, ()),
             ("function_keys", case_function_keys, ()),
             ("direct_mode", case_direct_mode, ()),
             ("break_ctrl_pause", case_break, ("ctrl+Pause",)),
             ("break_ctrl_c", case_break, ("ctrl+c",)),
             ("title_and_review_keys", case_title, ()))
    for name, fn, extra in cases:
        def run(c, name=name, fn=fn, extra=extra):
            with harness.Session(args.build, f"keyboard-{name}", args.keep) as s:
                fn(c, s, *extra)
        c.case(name, run)
    return c.finish()


if __name__ == "__main__":
    sys.exit(main())
