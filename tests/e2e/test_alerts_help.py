#!/usr/bin/env python3
"""End-to-end: alerts that say why (a busy or missing port, a log file that cannot be opened,
a full disk), direct mode in the title, and the help window on the frame's screen with Back
and Forward."""

import os
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # keep the source tree clean when run from CI
import harness  # noqa: E402
import e2e_more as more  # noqa: E402

SCREEN = (1280, 1024)


def frame_extents(s, window):
    """(left, right, top, bottom) of the window manager's frame around `window`."""
    r = subprocess.run(["xprop", "-id", str(window), "_NET_FRAME_EXTENTS"], env=s.env(),
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=10)
    try:
        return tuple(int(v) for v in r.stdout.split("=", 1)[1].split(","))
    except (IndexError, ValueError):
        return (0, 0, 0, 0)


def client_geometry(s, window):
    """(x, y, width, height) of the window's client area on the screen, as xwininfo has it."""
    r = subprocess.run(["xwininfo", "-id", str(window)], env=s.env(), stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, text=True, timeout=10)
    v = {}
    for line in r.stdout.splitlines():
        name, _, value = line.strip().partition(":")
        v[name] = value.strip()
    try:
        return (int(v["Absolute upper-left X"]), int(v["Absolute upper-left Y"]),
                int(v["Width"]), int(v["Height"]))
    except (KeyError, ValueError):
        raise harness.HarnessError(f"xwininfo gave no geometry for {window}: {r.stderr}")


def alert_lines(s, alert, label):
    """The number of text lines in an alert (without an icon), read from its pixels: the
    left half holds only the text; the button sits at the right."""
    time.sleep(0.4)  # drawn
    x, y, width, height = client_geometry(s, alert)
    rows = more.gray_pixels(s, s.screenshot(label), (x, y, width, height))
    return len(more.text_bands(rows, left=4, right=width // 2))


def close_alert(s, alert):
    s.xdotool("windowactivate", "--sync", str(alert))
    s.xdotool("key", "--clearmodifiers", "Escape")
    harness.wait_until("the alert to close", lambda: alert not in s.visible_windows("."), 10)


def cancel_dialog(s, title):
    harness.wait_until(f"the {title} dialog", lambda: s.visible_windows(f"^{title}$"), 10)
    dialog = s.visible_windows(f"^{title}$")[0]
    s.xdotool("windowactivate", "--sync", str(dialog))
    s.xdotool("key", "--clearmodifiers", "Escape")
    harness.wait_until(f"the {title} dialog to close",
                       lambda: not s.visible_windows(f"^{title}$"), 10)


def start(s, work, port, **fields):
    s.set_profile(work, portName=port, **fields)
    app = s.start_app(work)
    app.wait_window()
    return app


def case_open_failures(c, s):
    """A port another program holds, then a port that is missing: each alert has two lines,
    its own and the reason, and the Terminal Settings dialog follows it."""
    port = s.start_sim("pty")
    # Another program that has the port open and locked, as a second terminal program has.
    holder = s._spawn("holder", ["flock", "--no-fork", "-n", port, "sh", "-c",
                                 "echo held; exec sleep 120"],
                      stdout=subprocess.PIPE, text=True)
    try:
        line = holder.stdout.readline().strip()
        if line != "held":
            raise harness.HarnessError(f"flock could not hold {port} (see holder.log)")
        work = s.work_dir()
        app = start(s, work, port)
        alert = app.wait_alert()
        c.equal(alert_lines(s, alert, "busy"), 2,
                "busy port: the alert and its reason on the next line")
        close_alert(s, alert)
        cancel_dialog(s, "Terminal Settings")
    finally:
        holder.kill()
        holder.wait()
    app.close_via_wm()
    c.equal(app.wait_exit(), 0, "busy port: closing exits with 0")

    work = s.work_dir("missing")
    app = start(s, work, os.path.join(s.scratch, "ttyGONE"))
    alert = app.wait_alert()
    c.equal(alert_lines(s, alert, "missing"), 2, "missing port: the alert and its reason")
    close_alert(s, alert)
    cancel_dialog(s, "Terminal Settings")
    app.close_via_wm()
    c.equal(app.wait_exit(), 0, "missing port: closing exits with 0")


def logging_on(s, app):
    """Alt+L, the Logging box on, Overwrite, as a user starts the log."""
    app.key("alt+l")
    harness.wait_until("the Logfile Settings dialog",
                       lambda: s.visible_windows("^Logfile Settings$"), 10)
    dialog = s.visible_windows("^Logfile Settings$")[0]
    s.xdotool("windowactivate", "--sync", str(dialog))
    s.xdotool("key", "--clearmodifiers", "space")
    time.sleep(0.2)
    s.xdotool("key", "--clearmodifiers", "Return")


def case_log_cannot_open(c, s):
    """A log file where nobody may create one: the alert names the file and says why, and
    the dialog stays open for another name."""
    port = s.start_sim("socket")
    app = start(s, s.work_dir(), port, logFileName="/sys/zelvon-e2e.log")
    logging_on(s, app)
    alert = app.wait_alert()
    c.equal(alert_lines(s, alert, "log-open"), 2, "the alert and the file with its reason")
    close_alert(s, alert)
    c.check(s.visible_windows("^Logfile Settings$"), "the Logfile Settings dialog stays open")
    cancel_dialog(s, "Logfile Settings")
    app.close_via_wm()
    c.equal(app.wait_exit(), 0, "closing exits with 0")


def case_log_disk_full(c, s):
    """A log on a full disk: one alert however many lines fail, and logging goes on."""
    port = s.start_sim("socket")
    app = start(s, s.work_dir(), port, logFileName="/dev/full")
    logging_on(s, app)
    want = more.title_status(logging=True)
    c.equal(more.wait_title(s, app, want, "the title to show logging"), want,
            "the log on the full disk is open")
    app.type_text("flood 2000")
    app.key("Return")
    alert = app.wait_alert()
    c.equal(alert_lines(s, alert, "log-full"), 3,
            "the alert, the file with its reason, and that logging goes on")
    close_alert(s, alert)
    app.type_text("flood 2000")
    app.key("Return")
    time.sleep(3)
    c.equal([t for _, t in app.others()], [], "no second alert for the same log")
    c.equal(s.window_title(app.window), want, "logging goes on")
    app.close_via_wm()
    c.equal(app.wait_exit(), 0, "closing exits with 0")


def case_direct_mode_title(c, s):
    port = s.start_sim("pty")
    app = start(s, s.work_dir(), port)
    plain = more.title_status()
    app.key("alt+d")
    direct = plain + "  Direct Mode"
    c.equal(more.wait_title(s, app, direct, "the title to show direct mode"), direct,
            "direct mode shows in the title after the two fields")
    app.key("alt+d")
    c.equal(more.wait_title(s, app, plain, "the plain title again"), plain,
            "back in line mode the title is plain again")
    app.close_via_wm()
    c.equal(app.wait_exit(), 0, "closing exits with 0")


def help_window(s):
    found = s.visible_windows("^Zelvon Help$")
    return found[0] if found else None


def help_text_pixels(s, window, label):
    """The help text's part of the help window (below Back and Forward)."""
    x, y, width, height = client_geometry(s, window)
    rows = more.gray_pixels(s, s.screenshot(label), (x, y, width, height))
    return rows[60:]


def case_help_window(c, s):
    """F1 with the frame in the screen's lower right corner: the help window opens wholly on
    the screen and large enough to read; Back and Forward go through the panels shown."""
    port = s.start_sim("pty")
    app = start(s, s.work_dir(), port)
    app.place(SCREEN[0] - 380, SCREEN[1] - 300, 360, 260)
    app.key("F1")
    window = harness.wait_until("the help window", lambda: help_window(s), 10)
    time.sleep(0.5)
    x, y, width, height = client_geometry(s, window)
    left, right, top, bottom = frame_extents(s, window)
    outer = (x - left, y - top, width + left + right, height + top + bottom)
    c.check(outer[0] >= 0 and outer[1] >= 0 and outer[0] + outer[2] <= SCREEN[0]
            and outer[1] + outer[3] <= SCREEN[1],
            f"the help window {outer} lies wholly on the {SCREEN} screen")
    # About 80 columns by 40 lines of help text at the default font.
    c.check(width >= 500 and height >= 500, f"sized to read ({width}x{height})")
    first = help_text_pixels(s, window, "help-main")

    app.key("alt+p")  # Terminal Settings; its F1 shows its own panel
    harness.wait_until("the Terminal Settings dialog",
                       lambda: s.visible_windows("^Terminal Settings$"), 10)
    dialog = s.visible_windows("^Terminal Settings$")[0]
    s.xdotool("windowactivate", "--sync", str(dialog))
    s.xdotool("key", "--clearmodifiers", "F1")
    time.sleep(0.8)
    second = help_text_pixels(s, window, "help-settings")
    c.check(second != first, "F1 in Terminal Settings shows another place")
    cancel_dialog(s, "Terminal Settings")

    s.xdotool("windowactivate", "--sync", str(window))
    s.xdotool("key", "--clearmodifiers", "alt+Left")
    time.sleep(0.5)
    c.check(help_text_pixels(s, window, "help-back") == first, "Back returns to the first panel")
    s.xdotool("key", "--clearmodifiers", "alt+Right")
    time.sleep(0.5)
    c.check(help_text_pixels(s, window, "help-forward") == second,
            "Forward goes to the second panel again")
    app.close_via_wm()
    c.equal(app.wait_exit(), 0, "closing with the help window open exits with 0")


def main():
    args = harness.parse_args(__doc__)
    c = harness.Checks()
    for name, fn in (("open_failures", case_open_failures),
                     ("log_cannot_open", case_log_cannot_open),
                     ("log_disk_full", case_log_disk_full),
                     ("direct_mode_title", case_direct_mode_title),
                     ("help_window", case_help_window)):
        def run(c, name=name, fn=fn):
            with harness.Session(args.build, f"alerts_help-{name}", args.keep) as s:
                fn(c, s)
        c.case(name, run)
    return c.finish()


if __name__ == "__main__":
    sys.exit(main())
