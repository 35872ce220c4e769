"""End-to-end harness: runs the real zelvon under a private Xvfb with the bundled simulator."""

import argparse
import os
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import traceback

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

RECORD_SIZE = 6972
PLACEMENT_OFFSET = 6336
PLACEMENT_MINIMIZED = 0x0400
PLACEMENT_MAXIMIZED = 0x0800

# A fixed window-manager configuration, so that the keys the tests press mean the same
# thing on every machine: Alt+F4 asks the window to close, Ctrl+Alt+M maximises it.
OPENBOX_RC = """<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy></placement>
  <desktops><number>1</number></desktops>
  <keyboard>
    <keybind key="A-F4"><action name="Close"/></keybind>
    <keybind key="C-A-m"><action name="Maximize"/></keybind>
  </keyboard>
  <mouse><context name="Root"/></mouse>
</openbox_config>
"""


# The display's text as a line a row, one byte a character, with escape sequences and
# carriage returns taken out: what the tests that do not test those preferences expect.
TEXT_AS_BEFORE = {"encoding": "latin-1", "longLines": "cut", "escapeSequences": "remove",
                  "carriageReturn": "drop"}


class HarnessError(Exception):
    """The test could not be carried out, or the program under test misbehaved."""


def parse_args(description):
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--build", required=True, help="the CMake build directory")
    parser.add_argument("--keep", action="store_true", help="keep the scratch directories")
    return parser.parse_args()


def wait_until(what, predicate, timeout, interval=0.05):
    """Polls predicate until it returns a true value; raises HarnessError naming what on time-out."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise HarnessError(f"timed out after {timeout:g} s waiting for {what}")
        time.sleep(interval)


_INI_ESCAPES = {"a": 7, "b": 8, "f": 12, "n": 10, "r": 13, "t": 9, "v": 11,
                '"': 34, "'": 39, "?": 63, "\\": 92}


def _ini_unescape(text):
    # The escapes QSettings writes in IniFormat: quotes group, \xHH.. and \0.. are greedy.
    out = []
    i = 0
    quoted = False
    while i < len(text):
        c = text[i]
        i += 1
        if c == '"':
            quoted = not quoted
            continue
        if not quoted and c == ";":
            break
        if c != "\\":
            out.append(ord(c))
            continue
        if i >= len(text):
            break
        e = text[i]
        i += 1
        if e in _INI_ESCAPES:
            out.append(_INI_ESCAPES[e])
        elif e == "x":
            m = re.match(r"[0-9a-fA-F]+", text[i:])
            if m:
                out.append(int(m.group(0), 16))
                i += len(m.group(0))
        elif e in "01234567":
            m = re.match(r"[0-7]*", text[i:])
            out.append(int(e + m.group(0), 8))
            i += len(m.group(0))
        else:
            out.append(ord(e))
    return out


def read_profile_value(path, group="Zelvon", key="UserProfileStruct"):
    """Returns the bytes stored under group/key of a QSettings INI file, or None."""
    try:
        with open(path, encoding="latin-1") as f:
            lines = f.read().splitlines()
    except OSError:
        return None
    current = None
    for line in lines:
        stripped = line.strip()
        if stripped.startswith("[") and stripped.endswith("]"):
            current = stripped[1:-1]
            continue
        if current != group or "=" not in line:
            continue
        name, raw = line.split("=", 1)
        if name.strip() != key:
            continue
        codes = _ini_unescape(raw.strip())
        text = "".join(map(chr, codes))
        if not (text.startswith("@ByteArray(") and text.endswith(")")):
            raise HarnessError(f"{path}: {group}/{key} is not a byte array: {text[:40]!r}")
        return bytes(c & 0xFF for c in codes[len("@ByteArray("):-1])
    return None


def placement_of(record):
    """The stored window placement: dict with flags, x, y (bottom edge, y up), width, height."""
    flags, height, width, y, x = struct.unpack_from("<Iiiii", record, PLACEMENT_OFFSET)
    return {"flags": flags, "x": x, "y": y, "width": width, "height": height}


def c_string(record, offset, size):
    raw = record[offset:offset + size]
    return raw.split(b"\0", 1)[0].decode("latin-1")


class Checks:
    """Collects the outcome of named checks and cases, and prints the closing line."""

    def __init__(self):
        self.passed = 0
        self.failed = 0

    def check(self, ok, message):
        if ok:
            self.passed += 1
            print(f"  ok: {message}")
        else:
            self.failed += 1
            print(f"  FAILED: {message}")
        sys.stdout.flush()
        return ok

    def equal(self, actual, expected, message):
        return self.check(actual == expected,
                          f"{message}" + ("" if actual == expected
                                          else f" (got {actual!r}, expected {expected!r})"))

    def case(self, name, fn, *args):
        print(f"case {name}")
        sys.stdout.flush()
        try:
            fn(self, *args)
        except HarnessError as e:
            self.check(False, f"{name}: {e}")
        except Exception:  # a defect in the test itself still has to fail the run visibly
            traceback.print_exc()
            self.check(False, f"{name}: unexpected error in the test")

    def finish(self):
        print(f"{self.passed} passed, {self.failed} failed")
        sys.stdout.flush()
        return 0 if self.failed == 0 and self.passed > 0 else 1


def run_cases(args, prefix, cases, target_error=(), target=""):
    """Runs each (name, fn) of `cases` as a case, fn(c, s) in a Session of its own named
    prefix + name; returns the exit status. An exception of the class `target_error` (a
    target outside the program, such as a QEMU guest, could not be set up) fails the case as
    "`target`: its message" instead of as a defect in the test."""
    c = Checks()
    for name, fn in cases:
        def run(c, name=name, fn=fn):
            with Session(args.build, prefix + name, args.keep) as s:
                try:
                    fn(c, s)
                except target_error as e:
                    raise HarnessError(f"{target}: {e}")
        c.case(name, run)
    return c.finish()


def _run(args, env=None, timeout=20, check=True):
    try:
        r = subprocess.run(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           text=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        raise HarnessError(f"{' '.join(args)} did not finish within {timeout} s")
    except FileNotFoundError:
        raise HarnessError(f"{args[0]} is not installed (run scripts/install-deps.sh)")
    if check and r.returncode != 0:
        raise HarnessError(f"{' '.join(args)} exited with {r.returncode}: {r.stderr.strip()}")
    return r


class Session:
    """One private X display with a window manager, plus scratch and artifact directories.

    Everything started through a session is ended when the session is left, whatever happened.
    """

    def __init__(self, build_dir, name, keep=False, bin_dir=None):
        """`bin_dir`: run the programs installed there instead of the build's, as an installed
        Zelvon runs: without the source tree's help file on DPATH."""
        self.build_dir = os.path.abspath(build_dir)
        self.name = name
        self.keep = keep
        if bin_dir:
            self.zelvon, self.sim_exe, self.profile_exe = (
                os.path.join(bin_dir, p) for p in ("zelvon", "zelvon-sim", "zelvon-profile"))
            self.dpath = None
        else:
            self.zelvon = os.path.join(self.build_dir, "zelvon")
            self.sim_exe = os.path.join(self.build_dir, "tools", "zelvon-sim", "zelvon-sim")
            self.profile_exe = os.path.join(self.build_dir, "tools", "zelvon-profile",
                                            "zelvon-profile")
            self.dpath = os.path.join(SOURCE_DIR, "resources")
        # A run as another user (scripts/test-unprivileged.sh) keeps them where it may write.
        artifacts_root = os.environ.get("ZELVON_E2E_ARTIFACTS") or os.path.join(
            self.build_dir, "e2e-artifacts")
        self.artifacts = os.path.join(artifacts_root, name)
        self.scratch = None
        self.display = None
        self._procs = []  # (label, Popen), ended in reverse order
        self._files = []

    # Set-up and clean-up

    def __enter__(self):
        for exe in (self.zelvon, self.sim_exe, self.profile_exe):
            if not os.access(exe, os.X_OK):
                raise HarnessError(f"{exe} is missing: build first")
        shutil.rmtree(self.artifacts, ignore_errors=True)
        os.makedirs(self.artifacts)
        self.scratch = tempfile.mkdtemp(prefix=f"zelvon-e2e-{self.name}-")
        self.runtime_dir = os.path.join(self.scratch, "run")
        os.mkdir(self.runtime_dir, 0o700)
        try:
            self._start_x()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        for label, proc in reversed(self._procs):
            _stop(proc)
        self._procs.clear()
        for f in self._files:
            f.close()
        self._files.clear()
        if self.scratch and not self.keep:
            shutil.rmtree(self.scratch, ignore_errors=True)
        return False

    def env(self):
        env = dict(os.environ)
        for name in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "SESSION_MANAGER"):
            env.pop(name, None)
        env["DISPLAY"] = self.display
        env["QT_QPA_PLATFORM"] = "xcb"
        env["XDG_RUNTIME_DIR"] = self.runtime_dir
        env.pop("DPATH", None)
        if self.dpath:
            env["DPATH"] = self.dpath
        # No spooler at all: the program never reaches the system's print queues.
        env["CUPS_SERVER"] = os.path.join(self.runtime_dir, "no-print-server.sock")
        env["CUPS_SERVERROOT"] = self.runtime_dir
        return env

    def _log(self, label):
        f = open(os.path.join(self.artifacts, f"{label}.log"), "w")
        self._files.append(f)
        return f

    def _spawn(self, label, args, **kw):
        log = self._log(label)
        kw.setdefault("stdout", log)
        try:
            proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stderr=log, **kw)
        except OSError as e:
            raise HarnessError(f"cannot start {args[0]}: {e}")
        self._procs.append((label, proc))
        return proc

    def _start_x(self):
        r, w = os.pipe()
        try:
            self._spawn("xvfb", ["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x1024x24",
                                 "-nolisten", "tcp", "-noreset"], pass_fds=(w,))
        finally:
            os.close(w)
        with os.fdopen(r) as pipe:
            ready, _, _ = select.select([pipe], [], [], 20)
            number = pipe.readline().strip() if ready else ""
        if not number.isdigit():
            raise HarnessError("Xvfb did not report a display number")
        self.display = f":{number}"
        wait_until("the X server", lambda: _run(["xdpyinfo"], env=self.env(),
                                                check=False).returncode == 0, 20, 0.1)
        rc = os.path.join(self.scratch, "openbox-rc.xml")
        with open(rc, "w") as f:
            f.write(OPENBOX_RC)
        self._spawn("openbox", ["openbox", "--config-file", rc], env=self.env())
        wait_until("the window manager",
                   lambda: "window id" in _run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                                               env=self.env(), check=False).stdout, 20, 0.1)

    # The simulator

    def start_sim(self, kind="pty", extra=()):
        """Starts zelvon-sim recording what it receives; returns the port name for the profile."""
        self.record_path = os.path.join(self.scratch, "sim.record")
        args = [self.sim_exe, "--record", self.record_path]
        if kind == "pty":
            args.append("--pty")
        elif kind == "socket":
            self.socket_path = os.path.join(self.scratch, "sim.sock")
            args += ["--socket", self.socket_path]
        else:
            raise ValueError(kind)
        args += list(extra)
        out_path = os.path.join(self.artifacts, "sim.out")
        out = open(out_path, "w")
        self._files.append(out)
        self.sim = self._spawn("sim", args, env=self.env(), stdout=out)
        if kind == "socket":
            wait_until("the simulator's socket", lambda: self._sim_alive() and
                       os.path.exists(self.socket_path), 20)
            return self.socket_path

        def slave_path():
            self._sim_alive()
            with open(out_path) as f:
                m = re.search(r"(/dev/\S+)", f.read())
            return m.group(1) if m and os.path.exists(m.group(1)) else None
        return wait_until("the simulator to print its pseudo-terminal path", slave_path, 20)

    def _sim_alive(self):
        if self.sim.poll() is not None:
            raise HarnessError(f"the simulator ended with {self.sim.returncode}; "
                               f"see {self.artifacts}/sim.log")
        return True

    def recorded(self):
        """The bytes the simulator has received so far."""
        try:
            with open(self.record_path, "rb") as f:
                return f.read()
        except FileNotFoundError:
            return b""

    def stop_sim(self):
        _stop(self.sim)

    # The profile

    def work_dir(self, label="work"):
        path = os.path.join(self.scratch, label)
        os.makedirs(path, exist_ok=True)
        return path

    def profile_tool(self, work, *args):
        return _run([self.profile_exe, "--file", os.path.join(work, "ZELVON.INI"), *args],
                    env=self.env()).stdout

    def set_profile(self, work, text_defaults=False, **fields):
        """Sets profile fields. The display's text is set as these tests were written for it
        (TEXT_AS_BEFORE) unless `text_defaults`, or a field given, says otherwise."""
        if not text_defaults:
            fields = {**TEXT_AS_BEFORE, **fields}
        for name, value in fields.items():
            self.profile_tool(work, "set", f"{name}={value}")

    def profile_record(self, work):
        path = os.path.join(work, "ZELVON.INI")
        value = read_profile_value(path)
        if value is not None:
            shutil.copy(path, os.path.join(self.artifacts, "ZELVON.INI"))
        return value

    # The program

    def start_app(self, work, exe=None, env=None):
        """Starts zelvon (or the copy `exe`) in `work`, with the session's or the given env."""
        return App(self, self._spawn("zelvon", [exe or self.zelvon], cwd=work,
                                     env=env or self.env()))

    def screenshot(self, label):
        path = os.path.join(self.artifacts, f"{label}.png")
        _run(["import", "-window", "root", path], env=self.env(), timeout=30)
        return path

    def xdotool(self, *args, timeout=20):
        return _run(["xdotool", *args], env=self.env(), timeout=timeout).stdout

    def visible_windows(self, pattern):
        r = _run(["xdotool", "search", "--onlyvisible", "--name", pattern], env=self.env(),
                 check=False)
        return [int(w) for w in r.stdout.split()]

    def window_title(self, window):
        return self.xdotool("getwindowname", str(window)).rstrip("\n")

    def window_type(self, window):
        """The window's _NET_WM_WINDOW_TYPE without its prefix: NORMAL, DIALOG, ..."""
        r = _run(["xprop", "-id", str(window), "_NET_WM_WINDOW_TYPE"], env=self.env(),
                 check=False)
        m = re.search(r"_NET_WM_WINDOW_TYPE_(\w+)", r.stdout)
        return m.group(1) if m else ""

    def is_transient(self, window):
        r = _run(["xprop", "-id", str(window), "WM_TRANSIENT_FOR"], env=self.env(), check=False)
        return "window id" in r.stdout

    def net_wm_state(self, window):
        r = _run(["xprop", "-id", str(window), "_NET_WM_STATE"], env=self.env(), check=False)
        return r.stdout


def _stop(proc):
    if proc.poll() is not None:
        return
    proc.terminate()
    try:
        proc.wait(5)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


class App:
    """A running zelvon and its main window."""

    def __init__(self, session, proc):
        self.session = session
        self.proc = proc
        self.window = None

    def alive(self):
        if self.proc.poll() is not None:
            raise HarnessError(f"zelvon ended early with {self.proc.returncode}; "
                               f"see {self.session.artifacts}/zelvon.log")
        return True

    def wait_window(self, timeout=30):
        """Waits for the main window (a visible, non-transient window titled Zelvon...)."""
        def main_window():
            self.alive()
            frames = [w for w in self.session.visible_windows("^Zelvon")
                      if not self.session.is_transient(w)]
            return frames[0] if len(frames) == 1 else None
        self.window = wait_until("the Zelvon main window", main_window, timeout, 0.1)
        self.geometry()  # settle: the window manager may still be placing it
        return self.window

    def wait_alert(self, title="Zelvon", timeout=30):
        """Waits for a message box (a dialog window) of the program; returns its window."""
        def alert():
            self.alive()
            for w in self.session.visible_windows(f"^{title}$"):
                r = _run(["xdotool", "getwindowpid", str(w)], env=self.session.env(),
                         check=False)
                if r.stdout.strip() == str(self.proc.pid) and \
                        self.session.window_type(w) == "DIALOG":
                    return w
            return None
        return wait_until(f"an alert titled {title!r}", alert, timeout, 0.1)

    def window_types(self):
        """The window type of each visible window of the program, menus included."""
        r = _run(["xdotool", "search", "--onlyvisible", "--pid", str(self.proc.pid)],
                 env=self.session.env(), check=False)
        return [self.session.window_type(int(w)) for w in r.stdout.split()]

    def others(self):
        """Visible windows of the program other than the main window (alerts, dialogs)."""
        titled = self.session.visible_windows(".")
        pid = str(self.proc.pid)
        found = []
        for w in titled:
            if w == self.window:
                continue
            r = _run(["xdotool", "getwindowpid", str(w)], env=self.session.env(), check=False)
            if r.stdout.strip() == pid:
                found.append((w, self.session.window_title(w)))
        return found

    def geometry(self):
        """(x, y, width, height) of the main window's client area, once it stops changing."""
        def read():
            out = self.session.xdotool("getwindowgeometry", "--shell", str(self.window))
            v = dict(line.split("=", 1) for line in out.split())
            return int(v["X"]), int(v["Y"]), int(v["WIDTH"]), int(v["HEIGHT"])
        last = [read()]

        def stable():
            time.sleep(0.2)
            now = read()
            same = now == last[0]
            last[0] = now
            return same
        wait_until("the main window's geometry to settle", stable, 10, 0)
        return last[0]

    def cpu_seconds(self):
        """Processor time the program has used so far, user and system, all threads."""
        with open(f"/proc/{self.proc.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def is_maximized(self):
        state = self.session.net_wm_state(self.window)
        return "MAXIMIZED_VERT" in state and "MAXIMIZED_HORZ" in state

    def activate(self):
        self.session.xdotool("windowactivate", "--sync", str(self.window))

    def type_text(self, text):
        self.activate()
        self.session.xdotool("type", "--delay", "40", text)

    def key(self, *keys):
        self.activate()
        self.session.xdotool("key", "--clearmodifiers", *keys)

    def place(self, x, y, width, height):
        """Moves, then resizes the main window (a size change makes the program note it)."""
        self.session.xdotool("windowmove", "--sync", str(self.window), str(x), str(y))
        self.session.xdotool("windowsize", "--sync", str(self.window), str(width), str(height))
        return self.geometry()

    def maximize(self):
        self.key("ctrl+alt+m")
        wait_until("the window manager to maximise the window", self.is_maximized, 10)
        return self.geometry()

    def close_via_wm(self):
        """Asks for a close the way a user does: Alt+F4 to the window manager."""
        self.key("alt+F4")

    def wait_exit(self, timeout=30):
        """The exit code; a program that does not end in time is killed and reported."""
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            raise HarnessError(f"zelvon did not exit within {timeout} s")


def close_app(c, app):
    """Closes the program as a user does, through the window manager; it must exit with 0."""
    app.close_via_wm()
    c.equal(app.wait_exit(), 0, "close exits with 0")
