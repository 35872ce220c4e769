"""More end-to-end helpers: waiting on what the simulator received, the exact title bar,
the display's text rows found in a screenshot, the pointer and the X selections."""

import collections
import os
import subprocess
import time

import harness

# The client is disabled while a request runs and drops the keys typed then; once the
# simulator has the bytes, the engine has only to post its answer, which takes this long.
SETTLE_S = 0.3


def title_status(review=False, logging=False):
    """The title bar the client formats from the review and logging state."""
    return "%s  %-20s  %-20s" % ("Zelvon", "Review Mode" if review else "",
                                 "Logging" if logging else "")


def received(s, expected, timeout=15):
    """What the simulator has received once it holds `expected`, holds something that is
    not a beginning of it, or `timeout` seconds have passed; the caller compares."""
    def done():
        got = s.recorded()
        return got == expected or not expected.startswith(got)
    try:
        harness.wait_until("the simulator's record", done, timeout)
    except harness.HarnessError:
        return s.recorded()
    time.sleep(SETTLE_S)
    return s.recorded()


def wait_recorded(s, expected, what, timeout=15):
    """Waits until the simulator has received exactly `expected` in total."""
    got = received(s, expected, timeout)
    if got != expected:
        raise harness.HarnessError(f"{what}: the simulator received {got!r}, "
                                   f"expected {expected!r}")
    return got


def settle_recorded(s, expected, what, timeout=15, quiet=0.5):
    """As received, then lets `quiet` seconds pass so that stray bytes show up too."""
    received(s, expected, timeout)
    time.sleep(quiet)
    return s.recorded()


def wait_title(s, app, expected, what, timeout=10):
    """Waits until the main window's title is exactly `expected`; returns the last title."""
    last = [None]

    def done():
        last[0] = s.window_title(app.window)
        return last[0] == expected
    try:
        harness.wait_until(what, done, timeout)
    except harness.HarnessError:
        pass
    return last[0]


def send_line(s, app, text, sent_so_far):
    """Types a command line and Enter; returns what the simulator has received after it."""
    if text:
        app.type_text(text)
    app.key("Return")
    expected = sent_so_far + text.encode("latin-1") + b"\r"
    wait_recorded(s, expected, f"the simulator to receive {text!r} and a carriage return")
    return expected


def gray_pixels(s, shot, geometry):
    """The client area of a screenshot as rows of 8-bit gray values (a list of bytes)."""
    x, y, width, height = geometry
    raw = subprocess.run(["convert", shot, "-crop", f"{width}x{height}+{x}+{y}", "+repage",
                          "-colorspace", "gray", "-depth", "8", "gray:-"],
                         env=s.env(), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                         timeout=60)
    if raw.returncode != 0 or len(raw.stdout) != width * height:
        raise harness.HarnessError(f"cannot read the pixels of {shot}: {raw.stderr!r}")
    return [raw.stdout[i * width:(i + 1) * width] for i in range(height)]


def text_bands(rows, left=6, right=400, dark=110, longest_run=40):
    """Horizontal bands of the client area that hold dark glyph pixels: (top, bottom) pairs.

    Only columns left..right are looked at; a row with a dark run longer than longest_run
    is a frame or border line, not text, and ends a band.
    """
    bands = []
    top = None
    for y, row in enumerate(rows):
        run = best = 0
        count = 0
        for v in row[left:right]:
            if v < dark:
                run += 1
                count += 1
                best = max(best, run)
            else:
                run = 0
        is_text = count > 0 and best <= longest_run
        if is_text and top is None:
            top = y
        elif not is_text and top is not None:
            bands.append((top, y - 1))
            top = None
    if top is not None:
        bands.append((top, len(rows) - 1))
    return bands


def frame_line(rows, dark=110, light=245):
    """The first pixel row that a dark line crosses over half the width with the light inside
    of the entry field just below it: the entry field's frame below the display (len(rows) if
    there is none). The display's rows on the dark theme are dark too, but no light row
    follows them."""
    def crossed(row):
        run = best = 0
        for v in row:
            run = run + 1 if v < dark else 0
            best = max(best, run)
        return best > len(row) // 2

    def inside(row):
        return sum(1 for v in row if v > light) > len(row) // 2
    for y, row in enumerate(rows):
        if crossed(row) and any(inside(r) for r in rows[y + 1:y + 4]):
            return y
    return len(rows)


def _commonest(row):
    return collections.Counter(row).most_common(1)[0][0]


def display_bottom(rows, most=48):
    """The pixel row where the display's part ends: just above the status line, a band of a
    shade of its own between the entry field's frame and the display, so that the few rows of
    the window's own shade below the display stay with it as they did before the status line;
    the entry field's frame when there is no status line."""
    limit = frame_line(rows)
    if limit == 0 or limit == len(rows):
        return limit
    # At a scale factor of 2 the frame is two rows thick, and its first may not be found.
    frame = _commonest(rows[limit])
    for _ in range(2):
        if limit > 1 and _commonest(rows[limit - 1]) == frame:
            limit -= 1
    window = _commonest(rows[limit - 1])
    y = limit
    while y > 0 and limit - y < most and _commonest(rows[y - 1]) == window:
        y -= 1
    status = _commonest(rows[y - 1]) if y > 0 else window
    top = y
    while top > 0 and y - top < most and _commonest(rows[top - 1]) == status:
        top -= 1
    # A band that is not followed by the window's shade again is the display itself.
    if top == 0 or y - top >= most or _commonest(rows[top - 1]) != window:
        return limit
    return top


def display_pixels(s, geometry, label):
    """The display's part of a fresh screenshot: the rows above the status line and the
    entry field's frame, so that neither the entry field's blinking cursor nor the status
    line counts as a change."""
    rows = gray_pixels(s, s.screenshot(label), geometry)
    return rows[:display_bottom(rows)]


def status_line(s, app, label, scale=4):
    """The status line's text, read from a fresh screenshot by OCR (tesseract): one line,
    blanks between its parts as tesseract reads them."""
    geometry = app.geometry()
    shot = s.screenshot(label)
    rows = gray_pixels(s, shot, geometry)
    top = display_bottom(rows)
    bottom = frame_line(rows)
    # The status line's own band, down to where the window's shade begins again above the
    # command line.
    shade = _commonest(rows[top]) if top < bottom else None
    end = top
    while end < bottom and _commonest(rows[end]) == shade:
        end += 1
    bottom = end
    if bottom - top < 8:
        raise harness.HarnessError(f"no status line above the command line ({top}..{bottom})")
    x, y, width, _ = geometry
    crop = os.path.join(s.artifacts, f"{label}-status.png")
    # Left of the scroll bar's column, enlarged: tesseract reads small screen fonts poorly.
    harness._run(["convert", shot, "-crop", f"{width - 24}x{bottom - top}+{x}+{y + top}",
                  "+repage", "-colorspace", "gray", "-resize", f"{scale * 100}%", crop],
                 env=s.env(), timeout=60)
    r = harness._run(["tesseract", crop, "-", "--psm", "7"], env=s.env(), timeout=60,
                     check=False)
    if r.returncode != 0:
        raise harness.HarnessError(f"tesseract could not read {crop}: {r.stderr.strip()}")
    return " ".join(r.stdout.split())


# Characters OCR takes for one another in a screen font: compared alike.
_OCR_ALIKE = str.maketrans({"O": "0", "o": "0", "Q": "0", "D": "0", "l": "1", "I": "1",
                            "|": "1", "i": "1", "S": "5", "s": "5", "B": "8"})


def ocr_alike(text):
    return " ".join(text.split()).translate(_OCR_ALIKE)


def shown_name(name, most=40, head=16):
    """The parts of a name the status line shows: all of it, or of a long one its first `head`
    and last characters (what lies between them is "...", which OCR reads in many ways)."""
    if len(name) <= most:
        return [name]
    return [name[:head], name[-(most - head - 3):]]


def reads(read, words):
    """Whether an OCR reading holds every one of `words`, as far as OCR tells them apart."""
    return all(ocr_alike(w) in ocr_alike(read) for w in words)


def wait_status(s, app, words, what, timeout=15):
    """Waits until the status line reads every one of `words`; returns the last reading."""
    last = [""]

    def done():
        last[0] = status_line(s, app, "status")
        return reads(last[0], words)
    try:
        harness.wait_until(what, done, timeout, 0.3)
    except harness.HarnessError:
        pass
    return last[0]


def text_area(rows, bar=40):
    """The display's rows without the columns of the scroll bar at its right edge."""
    return [row[:len(row) - bar] for row in rows]


def display_rows(s, app, label, at_least):
    """Text bands of the lines drawn in the display, lowest last, from a fresh screenshot.

    The entry field is expected empty: the bands above its frame are the display's rows.
    Waits until at least `at_least` of them are drawn; returns (geometry, bands, pixels).
    """
    found = [None]

    def read():
        geometry = app.geometry()
        shot = s.screenshot(label)
        rows = gray_pixels(s, shot, geometry)
        limit = display_bottom(rows)
        bands = [b for b in text_bands(rows[:limit])]
        found[0] = (geometry, bands, rows)
        return len(bands) >= at_least
    harness.wait_until(f"{at_least} text rows in the display", read, 15, 0.2)
    return found[0]


def pointer(s, app, geometry, x, y, *actions):
    """Moves the pointer to client (x, y) and runs xdotool actions there (click 3, ...)."""
    gx, gy, _, _ = geometry
    # No --sync: xdotool then waits a long time when the pointer is already there.
    s.xdotool("mousemove", str(gx + x), str(gy + y))
    time.sleep(0.05)
    for action in actions:
        s.xdotool(*action.split())


def selection(s, which="clipboard", timeout=10):
    """The bytes of an X selection, read the way a user's tool reads them."""
    try:
        r = subprocess.run(["xclip", "-o", "-selection", which], env=s.env(),
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout)
    except FileNotFoundError:
        raise harness.HarnessError("xclip is not installed (run scripts/install-deps.sh)")
    except subprocess.TimeoutExpired:
        raise harness.HarnessError(f"xclip did not read the {which} selection in {timeout} s")
    if r.returncode != 0:
        raise harness.HarnessError(f"xclip could not read the {which} selection: "
                                   f"{r.stderr.decode(errors='replace').strip()}")
    return r.stdout


def start_app_with(s, work, **environment):
    """Starts zelvon like Session.start_app, with extra environment variables set."""
    env = s.env()
    env.update({name: str(value) for name, value in environment.items()})
    return harness.App(s, s._spawn("zelvon", [s.zelvon], cwd=work, env=env))
