#!/usr/bin/env python3
"""End-to-end: the status line as the link opens, logs and drops; marking setting the PRIMARY
selection and Ctrl+Shift+C the clipboard; Shift+Insert and a middle click pasting into the
command line, with a question before several lines go as commands; zoom; Esc and Ctrl+W
closing the help window."""

import subprocess
import sys
import time

sys.dont_write_bytecode = True  # keep the source tree clean when run from CI
import e2e_more as more  # noqa: E402
import harness  # noqa: E402
import test_scrollback as scrollback  # noqa: E402

SENTINEL = "left here by the test"


def start(c, s, kind="pty"):
    port = s.start_sim(kind)
    work = s.work_dir()
    s.set_profile(work, portName=port)
    app = s.start_app(work)
    app.wait_window()
    return app, port


def set_selection(s, text, which):
    # xclip stays in the background as the owner until someone else takes the selection.
    subprocess.run(["xclip", "-i", "-selection", which], input=text.encode(), env=s.env(),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=10, check=True)


def selection_after(s, which, timeout=3):
    def read():
        try:
            return more.selection(s, which)
        except harness.HarnessError as e:
            return str(e).encode()
    try:
        harness.wait_until(f"the {which} selection to change",
                           lambda: read() != SENTINEL.encode(), timeout)
    except harness.HarnessError:
        pass
    return read()


def case_status_open_logging_down(c, s):
    app, port = start(c, s, "socket")
    shown = [*more.shown_name(port), "open"]
    read = more.wait_status(s, app, shown, "the status line to say open")
    c.check(more.reads(read, shown) and not more.reads(read, ["8N1"]),
            f"open: the socket's name and open, no line settings ({read!r})")
    app.key("alt+l")
    harness.wait_until("the Logfile Settings dialog",
                       lambda: s.visible_windows("^Logfile Settings$"), 10)
    dialog = s.visible_windows("^Logfile Settings$")[0]
    s.xdotool("windowactivate", "--sync", str(dialog))
    s.xdotool("key", "--clearmodifiers", "space")
    time.sleep(0.2)
    s.xdotool("key", "--clearmodifiers", "Return")
    read = more.wait_status(s, app, ["Logging", "ZELVON.LOG"], "the status line to say logging")
    c.check(more.reads(read, ["Logging ZELVON.LOG"]), f"logging: the log's name ({read!r})")
    s.stop_sim()
    read = more.wait_status(s, app, ["down", "reopening"], "the status line to say down")
    c.check(more.reads(read, ["down, reopening"]),
            f"down: the link is down and being reopened ({read!r})")
    c.check(more.reads(read, ["Logging ZELVON.LOG"]), "logging goes on meanwhile")
    s.screenshot("status-down")
    harness.close_app(c, app)


def case_primary_and_copy(c, s):
    app, sent, geometry, at = scrollback.start_with_registers(c, s)
    two = scrollback.REGISTERS[1] + b"\n" + scrollback.REGISTERS[2] + b"\n"
    set_selection(s, SENTINEL, "primary")
    scrollback.drag(s, app, geometry, at["eip"], at["cs"])
    c.equal(selection_after(s, "primary"), two,
            "marking sets PRIMARY to the marked lines, a line feed after each")
    set_selection(s, SENTINEL, "clipboard")
    app.key("ctrl+shift+c")
    c.equal(selection_after(s, "clipboard"), two.replace(b"\n", b"\r\n"),
            "Ctrl+Shift+C copies them as Ctrl+Insert does, CR LF after each")
    time.sleep(0.5)
    got = more.settle_recorded(s, sent, "nothing more sent")
    c.equal(got, sent, "Ctrl+Shift+C sends no Ctrl+C to the debugger")

    # A middle click in the display pastes PRIMARY into the command line: one line goes in at
    # the cursor and waits for Enter.
    set_selection(s, "db %1000", "primary")
    app.type_text("r ")
    more.pointer(s, app, geometry, 200, at["eax"], "click 2")
    time.sleep(0.3)
    more.wait_recorded(s, sent, "a pasted line is not sent by itself")
    app.key("Return")
    sent = more.wait_recorded(s, sent + b"r db %1000\r", "the pasted text at the cursor")
    c.check(True, "a middle click in the display pasted PRIMARY at the cursor")

    # Shift+Insert pastes the clipboard; several lines are asked about first.
    set_selection(s, "r\ndb %1000 l10\n", "clipboard")
    app.key("shift+Insert")
    box = app.wait_alert()
    s.screenshot("paste-question")
    s.xdotool("windowactivate", "--sync", str(box))
    s.xdotool("key", "--clearmodifiers", "Escape")
    time.sleep(0.8)
    c.equal(more.settle_recorded(s, sent, "nothing sent"), sent, "Cancel sends nothing")
    app.key("shift+Insert")
    box = app.wait_alert()
    s.xdotool("windowactivate", "--sync", str(box))
    s.xdotool("key", "--clearmodifiers", "Return")
    want = sent + b"r\rdb %1000 l10\r"
    sent = more.wait_recorded(s, want, "both pasted lines as commands")
    c.check(True, "OK sends the two lines as two commands, one after the other")

    # A middle click in the command line pastes PRIMARY too.
    set_selection(s, "help", "primary")
    rows = more.gray_pixels(s, s.screenshot("entry"), geometry)
    entry_top = more.frame_line(rows)
    more.pointer(s, app, geometry, geometry[2] // 2, entry_top + 8, "click 2")
    time.sleep(0.3)
    app.key("Return")
    sent = more.wait_recorded(s, sent + b"help\r", "the middle click in the command line")
    c.check(True, "a middle click in the command line pastes PRIMARY")
    harness.close_app(c, app)


def row_pitch(s, app, label):
    _, bands, _ = more.display_rows(s, app, label, 4)
    tops = [top for top, _ in bands[-4:-1]]
    return tops[-1] - tops[-2]


def case_zoom(c, s):
    app, sent, geometry, at = scrollback.start_with_registers(c, s)
    normal = at["pitch"]
    app.key("ctrl+plus")
    time.sleep(0.6)
    bigger = scrollback.register_rows(s, app, 0)[1]["pitch"]
    c.check(bigger > normal, f"Ctrl++ makes the rows taller ({normal} to {bigger})")
    app.key("ctrl+equal")
    time.sleep(0.6)
    again = scrollback.register_rows(s, app, 0)[1]["pitch"]
    c.check(again > bigger, f"Ctrl+= too ({bigger} to {again})")
    app.key("ctrl+minus")
    time.sleep(0.6)
    back = scrollback.register_rows(s, app, 0)[1]["pitch"]
    c.equal(back, bigger, "Ctrl+- one size down again")
    app.key("ctrl+0")
    time.sleep(0.6)
    c.equal(scrollback.register_rows(s, app, 0)[1]["pitch"], normal,
            "Ctrl+0 restores the normal row pitch")
    app.key("ctrl+KP_Add")
    time.sleep(0.6)
    c.equal(scrollback.register_rows(s, app, 0)[1]["pitch"], bigger, "the keypad's + zooms in")
    got = more.settle_recorded(s, sent, "nothing sent")
    c.equal(got, sent, "the zoom keys send nothing to the debugger")
    harness.close_app(c, app)
    c.equal(s.profile_tool(s.work_dir(), "get", "displayFontSize").strip(), "11",
            "the zoomed size is kept as the Presentation dialog keeps it")


def case_help_closes(c, s):
    app, _ = start(c, s)
    for keys in ("Escape", "ctrl+w"):
        app.key("F1")
        window = harness.wait_until("the help window",
                                    lambda: s.visible_windows("^Zelvon Help$"), 10)[0]
        s.xdotool("windowactivate", "--sync", str(window))
        s.xdotool("key", "--clearmodifiers", keys)
        try:
            harness.wait_until("the help window to close",
                               lambda: not s.visible_windows("^Zelvon Help$"), 5)
            c.check(True, f"{keys} closes the help window")
        except harness.HarnessError:
            c.check(False, f"{keys} closes the help window")
    harness.close_app(c, app)


def main():
    args = harness.parse_args(__doc__)
    return harness.run_cases(args, "status_selection-", (
        ("status_open_logging_down", case_status_open_logging_down),
        ("primary_and_copy", case_primary_and_copy),
        ("zoom", case_zoom),
        ("help_closes", case_help_closes),
    ))


if __name__ == "__main__":
    sys.exit(main())
