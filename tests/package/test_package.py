#!/usr/bin/env python3
"""The Debian package as a user meets it: what it holds, its desktop entry, AppStream data,
manual pages and lintian's verdict, then the installed Zelvon started from an empty folder
without DPATH: F1 shows the help, and *walk runs the shipped macro against the installed
simulator, whose port the installed zelvon-profile set. The same run for a cmake --install
into a prefix other than the one the build was configured for.

Where the package is installed: in CI (CI set, as root) with dpkg into the system, then removed
with dpkg, after which nothing of it may be left; anywhere else, or when Zelvon is installed
there already, it is unpacked with dpkg-deb -x into a scratch root, where the installed
program finds its data folder beside its bin folder (it links no library of its own, so no
LD_LIBRARY_PATH is needed). ZELVON_PACKAGE_INSTALL=system or =scratch chooses.

    test_package.py --build BUILD --packages DIR [--cases NAME,...] [--keep]
"""

import argparse
import fcntl
import glob
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # keep the source tree clean when run from CI
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "e2e"))
import e2e_more as more  # noqa: E402
import harness  # noqa: E402
import test_macros  # noqa: E402

SOURCE_DIR = harness.SOURCE_DIR
APP_ID = "io.github.zelvon.Zelvon"
PROGRAMS = ["zelvon", "zelvon-layout", "zelvon-profile", "zelvon-sim"]
# *walk 30:30000 20 0 3 against the simulator's chain: three dumps, each at the pointer the
# one before it held, and the carriage return after the run.
WALK = "*walk 30:30000 20 0 3"
WALK_SENT = b"db 30:30000 l20\rdb 30:00030140 l20\rdb 30:00030080 l20\r\r"
WALK_SAID = ["entry 1 at 30:30000", "entry 2 at 30:00030140", "entry 3 at 30:00030080",
             "walk: 3 entries"]
# Held while the system's package database holds this test's install, so that two runs on
# one machine never install and remove under each other.
SYSTEM_LOCK = "/tmp/zelvon-package-test.lock"


def run(args, check=True, timeout=120, **kw):
    try:
        r = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                           timeout=timeout, **kw)
    except subprocess.TimeoutExpired:
        raise harness.HarnessError(f"{' '.join(args)} did not finish within {timeout} s")
    except FileNotFoundError:
        raise harness.HarnessError(f"{args[0]} is not installed (run scripts/install-deps.sh)")
    if check and r.returncode != 0:
        raise harness.HarnessError(f"{' '.join(args)} exited with {r.returncode}: "
                                   f"{(r.stderr or r.stdout).strip()}")
    return r


def project_version():
    with open(os.path.join(SOURCE_DIR, "CMakeLists.txt")) as f:
        return re.search(r"project\(zelvon VERSION ([0-9.]+)", f.read()).group(1)


def the_deb(args):
    arch = run(["dpkg", "--print-architecture"]).stdout.strip()
    return os.path.join(args.packages, f"zelvon_{project_version()}_{arch}.deb")


def expected_files(man_suffix):
    """The files an install puts under its prefix, relative to it."""
    macros = sorted(os.path.basename(m) for m in glob.glob(os.path.join(SOURCE_DIR, "macros",
                                                                        "*")))
    files = [f"bin/{p}" for p in PROGRAMS]
    files += [f"share/man/man1/{p}.1{man_suffix}" for p in PROGRAMS]
    files += ["share/zelvon/ZELVON.HLP"] + [f"share/zelvon/macros/{m}" for m in macros]
    files += [f"share/applications/{APP_ID}.desktop", f"share/metainfo/{APP_ID}.metainfo.xml",
              "share/icons/hicolor/scalable/apps/zelvon.svg"]
    return sorted(files)


def files_under(root):
    found = []
    for top, dirs, names in os.walk(root):
        for n in names:
            found.append(os.path.relpath(os.path.join(top, n), root))
    return sorted(found)


def deb_listing(deb):
    """(path, is_directory) of every entry of the package, paths absolute."""
    entries = []
    for line in run(["dpkg-deb", "-c", deb]).stdout.splitlines():
        path = line.split()[-1]
        entries.append(("/" + path.lstrip("./").rstrip("/"), line.startswith("d")))
    return [e for e in entries if e[0] != "/"]


def unpack(deb, root):
    run(["dpkg-deb", "-x", deb, root])
    return root


def desktop_entry(path):
    values = {}
    with open(path) as f:
        for line in f:
            if "=" in line and not line.startswith("#"):
                key, value = line.rstrip("\n").split("=", 1)
                values[key] = value
    return values


# Cases without a display


def case_contents(c, args):
    deb = the_deb(args)
    c.check(os.path.isfile(deb), f"scripts/package.sh made {os.path.basename(deb)}")
    root = unpack(deb, tempfile.mkdtemp(prefix="zelvon-package-contents-"))
    try:
        found = files_under(os.path.join(root, "usr"))
        docs = ["share/doc/zelvon/README.md.gz", "share/doc/zelvon/changelog.gz",
                "share/doc/zelvon/copyright"]
        c.equal(found, sorted(expected_files(".gz") + docs),
                "the package holds the programs, help file, macros, manual pages, desktop "
                "entry, AppStream data, icon and documents under /usr, and nothing else")
        c.equal(files_under(root), ["usr/" + f for f in found], "nothing outside /usr")
        fields = run(["dpkg-deb", "-f", deb, "Package", "Version", "Depends"]).stdout
        depends = re.search(r"^Depends: (.*)$", fields, re.M).group(1)
        for need in ("regina-rexx", "libregina3", "libqt6widgets6", "libdw1", "libcups2"):
            c.check(re.search(rf"(^|, ){re.escape(need)}\b", depends) is not None,
                    f"it depends on {need}")
    finally:
        shutil.rmtree(root, ignore_errors=True)


def case_validators(c, args):
    deb = the_deb(args)
    root = unpack(deb, tempfile.mkdtemp(prefix="zelvon-package-validate-"))
    try:
        share = os.path.join(root, "usr", "share")
        desktop = os.path.join(share, "applications", f"{APP_ID}.desktop")
        r = run(["desktop-file-validate", desktop], check=False)
        c.equal((r.returncode, r.stdout + r.stderr), (0, ""), "desktop-file-validate passes")
        metainfo = os.path.join(share, "metainfo", f"{APP_ID}.metainfo.xml")
        r = run(["appstreamcli", "validate", "--no-net", metainfo], check=False)
        c.check(r.returncode == 0, f"appstreamcli validate --no-net passes: {r.stdout.strip()}")
        r = run(["appstreamcli", "validate-tree", "--no-net", root], check=False)
        c.check(r.returncode == 0,
                f"appstreamcli validate-tree --no-net passes: {r.stdout.strip()}")
        with open(metainfo) as f:
            launchable = re.search(r'<launchable type="desktop-id">([^<]+)<', f.read()).group(1)
        c.equal(launchable, os.path.basename(desktop), "the AppStream data names the entry")
        entry = desktop_entry(desktop)
        c.check(os.path.isfile(os.path.join(root, "usr", "bin", entry.get("Exec", "?"))),
                f"the entry's Exec={entry.get('Exec')} is an installed program")
        c.check(os.path.isfile(os.path.join(share, "icons", "hicolor", "scalable", "apps",
                                            entry.get("Icon", "?") + ".svg")),
                f"the entry's Icon={entry.get('Icon')} is an installed icon")
        # Errors fail; the rest is shown, to be read.
        r = run(["lintian", "--fail-on", "error", "--tag-display-limit", "0",
                 deb.replace(".deb", ".changes")], check=False, timeout=300)
        tags = [line for line in r.stdout.splitlines() if re.match(r"[EWIPX]: ", line)]
        for line in tags:
            print(f"  lintian: {line}")
        errors = [line for line in tags if line.startswith("E: ")]
        c.check(r.returncode == 0 and not errors, f"lintian finds no errors ({len(tags)} tags)")
    finally:
        shutil.rmtree(root, ignore_errors=True)


def usage_options(program):
    """The options a tool's usage names (what it prints for --help, or for no arguments)."""
    text = ""
    for call in ([program, "--help"], [program]):
        r = run(call, check=False, timeout=20)
        text += r.stdout + r.stderr
    return sorted(set(re.findall(r"(?<![\w-])--[a-z][a-z-]*", text)))


def case_manuals(c, args):
    deb = the_deb(args)
    root = unpack(deb, tempfile.mkdtemp(prefix="zelvon-package-man-"))
    try:
        for program in PROGRAMS:
            page = os.path.join(root, "usr", "share", "man", "man1", f"{program}.1.gz")
            r = run(["man", "--warnings", "-l", page], check=False,
                    env=dict(os.environ, MANWIDTH="80", MAN_KEEP_STDERR="1"))
            c.equal((r.returncode, r.stderr.strip()), (0, ""),
                    f"man -l {program}.1 renders without a warning")
            c.check(re.search(rf"^\s+{re.escape(program)}\s+- \w", r.stdout, re.M) is not None,
                    f"{program}.1 is the page of {program}")
            if program == "zelvon":
                continue  # reads no command-line arguments, and would start its window
            with gzip.open(page, "rt") as f:
                source = f.read().replace("\\-", "-")
            options = usage_options(os.path.join(root, "usr", "bin", program))
            c.check(options or program == "zelvon-layout", f"{program} names its options")
            missing = [o for o in options if o not in source]
            c.equal(missing, [], f"{program}.1 describes every option of the usage {options}")
    finally:
        shutil.rmtree(root, ignore_errors=True)


# The installed program, end to end


def use_installed(c, args, label, bin_dir, data_dir):
    """From an empty folder, no DPATH and no macros folder on PATH: no alert at start-up, F1
    shows the help, *walk runs the shipped macro against the installed simulator."""
    with harness.Session(args.build, f"package_{label}", args.keep, bin_dir=bin_dir) as s:
        work = s.work_dir("empty")
        c.equal(os.listdir(work), [], "the folder Zelvon starts in is empty")
        port = s.start_sim("pty")
        s.set_profile(work, portName=port)
        c.equal(s.profile_tool(work, "get", "portName").strip(), port,
                "the installed zelvon-profile set the simulator's port")
        env = s.env()
        env["PATH"] = "/usr/local/bin:/usr/bin:/bin"
        c.check("DPATH" not in env, "no DPATH")
        on_path = [p for d in env["PATH"].split(":") for p in glob.glob(os.path.join(d, "walk*"))]
        c.equal(on_path, [], "no walk macro along PATH")
        app = s.start_app(work, env=env)
        app.wait_window()
        time.sleep(1)
        c.equal(app.others(), [], "no alert at start-up: the help file was found")
        entry = desktop_entry(os.path.join(data_dir, "..", "applications", f"{APP_ID}.desktop"))
        wm_class = run(["xprop", "-id", str(app.window), "WM_CLASS"], env=s.env()).stdout
        c.check(f'"{entry.get("StartupWMClass")}"' in wm_class,
                f"the window's class {wm_class.strip()} is the entry's StartupWMClass")

        app.key("F1")
        helper = harness.wait_until("the help window",
                                    lambda: s.visible_windows("^Zelvon Help$"), 10)
        c.check(bool(helper), "F1 opens the help window")
        s.screenshot("help")

        test_macros.logging_on(c, s, app)
        app.type_text(WALK)
        app.key("Return")
        c.equal(more.received(s, WALK_SENT, 30), WALK_SENT,
                f"{WALK} followed the chain through three entries")
        time.sleep(more.SETTLE_S)
        c.equal([t for _, t in app.others() if t != "Zelvon Help"], [],
                "no alert: the macro was found")
        s.screenshot("walk")
        harness.close_app(c, app)
        with open(os.path.join(work, "ZELVON.LOG"), encoding="latin-1") as f:
            said = [line.lstrip("#") for line in f.read().split("\n")
                    if re.match(r"(##)?(entry \d|walk:)", line)]
        c.equal(said, WALK_SAID, "the log holds what the walk said")


class SystemInstall:
    """The package installed into the system with dpkg, and purged when left."""

    def __init__(self, c, deb):
        self.c = c
        self.deb = deb

    def __enter__(self):
        self.lock = open(SYSTEM_LOCK, "w")
        harness.wait_until("another run's install of the package to end",
                           lambda: _try_lock(self.lock), 600, 1)
        self.dpkg("-i", self.deb)
        self.c.equal(installed_status(), "install ok installed", "dpkg -i installed it")
        missing = [p for p, _ in deb_listing(self.deb) if not os.path.lexists(p)]
        self.c.equal(missing, [], "every file of the package is in place")
        return self

    def dpkg(self, *dpkg_args):
        # dpkg refuses at once while another dpkg or apt holds its lock: wait for it.
        deadline = time.monotonic() + 300
        # dpkg runs ldconfig and the like, which lie in the sbin folders a root PATH may lack.
        path = os.environ.get("PATH", "/usr/bin:/bin") + ":/usr/local/sbin:/usr/sbin:/sbin"
        while True:
            r = run(["dpkg", *dpkg_args], check=False, timeout=300,
                    env=dict(os.environ, PATH=path))
            if r.returncode == 0:
                return r
            if "lock" not in r.stderr or time.monotonic() > deadline:
                raise harness.HarnessError(f"dpkg {' '.join(dpkg_args)}: {r.stderr.strip()}")
            time.sleep(2)

    def __exit__(self, *exc):
        try:
            self.dpkg("--purge", "zelvon")
            self.c.check(installed_status() in ("", "unknown ok not-installed"),
                         "dpkg --purge removed it")
            left = [p for p, is_dir in deb_listing(self.deb)
                    if os.path.lexists(p) and (not is_dir or "zelvon" in p)]
            self.c.equal(left, [], "nothing of the package is left under / after dpkg -r")
        finally:
            self.lock.close()
        return False


def _try_lock(f):
    try:
        fcntl.flock(f, fcntl.LOCK_EX | fcntl.LOCK_NB)
        return True
    except BlockingIOError:
        return False


def installed_status():
    r = run(["dpkg-query", "-W", "-f=${Status}", "zelvon"], check=False)
    return r.stdout.strip() if r.returncode == 0 else ""


def install_mode():
    wanted = os.environ.get("ZELVON_PACKAGE_INSTALL", "")
    if wanted in ("system", "scratch"):
        return wanted
    if os.geteuid() == 0 and os.environ.get("CI") and \
            installed_status() in ("", "unknown ok not-installed"):
        return "system"
    return "scratch"


def case_installed_package(c, args):
    deb = the_deb(args)
    mode = install_mode()
    print(f"  installing {os.path.basename(deb)}: {mode}")
    if mode == "system":
        with SystemInstall(c, deb):
            use_installed(c, args, "system", "/usr/bin", "/usr/share/zelvon")
        return
    print("  (unpacked, not installed with dpkg: there is no removal to check)")
    root = tempfile.mkdtemp(prefix="zelvon-package-root-")
    try:
        unpack(deb, root)
        use_installed(c, args, "scratch", os.path.join(root, "usr", "bin"),
                      os.path.join(root, "usr", "share", "zelvon"))
    finally:
        shutil.rmtree(root, ignore_errors=True)


def case_cmake_install(c, args):
    """cmake --install of the test build (configured for another prefix) into a prefix of its
    own: the same files as the package, and an installed Zelvon that finds them there."""
    prefix = tempfile.mkdtemp(prefix="zelvon-cmake-install-")
    try:
        run(["cmake", "--install", args.build, "--prefix", prefix], timeout=300)
        c.equal(files_under(prefix), expected_files(""),
                "cmake --install puts the programs, help file, macros, manual pages, desktop "
                "entry, AppStream data and icon in place, and no test or benchmark")
        configured = run(["cmake", "-L", "-N", args.build]).stdout
        c.check(f"CMAKE_INSTALL_PREFIX:PATH={prefix}\n" not in configured,
                "the build was configured for another prefix")
        use_installed(c, args, "cmake", os.path.join(prefix, "bin"),
                      os.path.join(prefix, "share", "zelvon"))
    finally:
        shutil.rmtree(prefix, ignore_errors=True)


CASES = [("contents", case_contents), ("validators", case_validators),
         ("manuals", case_manuals), ("installed_package", case_installed_package),
         ("cmake_install", case_cmake_install)]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", required=True, help="the CMake build directory")
    parser.add_argument("--packages", required=True, help="where scripts/package.sh put it")
    parser.add_argument("--cases", default=",".join(n for n, _ in CASES),
                        help="the cases to run, separated by commas")
    parser.add_argument("--keep", action="store_true", help="keep the scratch directories")
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    wanted = args.cases.split(",")
    unknown = set(wanted) - {n for n, _ in CASES}
    if unknown:
        parser.error(f"no such case: {', '.join(sorted(unknown))}")
    c = harness.Checks()
    for name, fn in CASES:
        if name in wanted:
            c.case(name, fn, args)
    return c.finish()


if __name__ == "__main__":
    sys.exit(main())
