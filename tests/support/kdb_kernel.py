"""A real kernel stopped in kdb for tests: a small x86_64 kernel with kgdb, kdb and DWARF
built from Debian's linux-source-6.1 (`make tinyconfig` and kdb_kernel.config beside this
file), booted under QEMU with a busybox initramfs whose init starts a few processes and then
enters kdb with `echo g > /proc/sysrq-trigger`; the console (kgdboc=ttyS0) on a Unix socket.

    image = kdb_kernel.build(scratch)          # (bzImage, vmlinux), built once and kept
    with KdbTarget(scratch, image) as target:
        target.ask("ps A")                     # kdb's answer, before the program connects
        link_name = target.socket_path

The kernel is built in the test's scratch folder and kept between runs outside the checkout,
in ${XDG_CACHE_HOME:-~/.cache}/zelvon-tests/kdb-kernel-KEY, KEY a hash of the source package's
version and the configuration fragment. A build goes to a folder of its own and is renamed
into place when whole, under a lock, so that two runs never see half a kernel and build it
once between them. A missing package raises KdbKernelError naming it.
"""

import fcntl
import hashlib
import os
import shutil
import socket
import subprocess
import tempfile
import time

import qemu_console

PACKAGE = "linux-source-6.1"
SOURCE = "/usr/src/linux-source-6.1.tar.xz"
CONFIG = os.path.join(os.path.dirname(os.path.abspath(__file__)), "kdb_kernel.config")
PROMPT = "kdb> "
READY_MARK = "zelvon-kdb-entering"

INIT = """#!/bin/busybox sh
/bin/busybox --install -s /bin
export PATH=/bin
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
sleep 1000 &
sleep 1001 &
sleep 1002 &
sh -c 'exec sleep 1003' &
sleep 1
echo %s
echo g > /proc/sysrq-trigger
exec sh
""" % READY_MARK


class KdbKernelError(Exception):
    """The kernel could not be built, or the target did not come up in kdb."""


def _need(condition, package, what):
    if not condition:
        raise KdbKernelError(f"{what} is missing: install the Debian package {package} "
                             "(scripts/install-deps.sh does)")


def source_version():
    r = subprocess.run(["dpkg-query", "-W", "-f=${Version}", PACKAGE], stdout=subprocess.PIPE,
                       stderr=subprocess.DEVNULL, text=True)
    _need(r.returncode == 0 and r.stdout and os.path.exists(SOURCE), PACKAGE, SOURCE)
    return r.stdout.strip()


def check_tools():
    for tool, package in (("make", "make"), ("gcc", "gcc"), ("bison", "bison"),
                          ("flex", "flex"), ("bc", "bc"), ("xz", "xz-utils")):
        _need(shutil.which(tool), package, f"the tool {tool}")
    _need(os.path.exists("/usr/include/gelf.h"), "libelf-dev", "the header gelf.h")


def cache_dir():
    base = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    return os.path.join(base, "zelvon-tests")


def cache_key():
    with open(CONFIG, "rb") as f:
        fragment = f.read()
    return hashlib.sha256(source_version().encode() + b"\0" + fragment).hexdigest()[:16]


def _run(args, cwd, log):
    r = subprocess.run(args, cwd=cwd, stdout=log, stderr=subprocess.STDOUT)
    if r.returncode != 0:
        raise KdbKernelError(f"{' '.join(args)} failed in {cwd}; see {log.name}")


def _build_into(scratch, out):
    """Unpacks the source in `scratch`, configures and builds; copies the results to `out`."""
    check_tools()
    tree = os.path.join(scratch, "linux")
    os.makedirs(tree, exist_ok=True)
    with open(os.path.join(scratch, "kernel-build.log"), "w") as log:
        _run(["tar", "-xJf", SOURCE, "-C", tree, "--strip-components=1"], scratch, log)
        _run(["make", "-s", "tinyconfig"], tree, log)
        _run(["scripts/kconfig/merge_config.sh", "-m", ".config", CONFIG], tree, log)
        _run(["make", "-s", "olddefconfig"], tree, log)
        with open(os.path.join(tree, ".config")) as f:
            config = f.read().splitlines()
        with open(CONFIG) as f:
            wanted = [l for l in f.read().splitlines() if l.startswith("CONFIG_")]
        missing = [w for w in wanted if w not in config]
        if missing:
            raise KdbKernelError(f"the kernel's configuration lacks {missing}; see {log.name}")
        jobs = str(min(8, os.cpu_count() or 2))
        _run(["make", "-s", f"-j{jobs}", "bzImage"], tree, log)
    shutil.copy(os.path.join(tree, "arch/x86/boot/bzImage"), os.path.join(out, "bzImage"))
    shutil.copy(os.path.join(tree, "vmlinux"), os.path.join(out, "vmlinux"))
    shutil.copy(os.path.join(tree, ".config"), os.path.join(out, "config"))
    shutil.rmtree(tree, ignore_errors=True)


def build(scratch):
    """The kernel's (bzImage, vmlinux) and the seconds this call spent building it (0 when
    it was in the cache)."""
    root = cache_dir()
    os.makedirs(root, exist_ok=True)
    key = cache_key()
    final = os.path.join(root, f"kdb-kernel-{key}")

    def present():
        image, vmlinux = os.path.join(final, "bzImage"), os.path.join(final, "vmlinux")
        return (image, vmlinux) if os.path.exists(image) and os.path.exists(vmlinux) else None
    found = present()
    if found:
        return found, 0.0
    with open(os.path.join(root, f"kdb-kernel-{key}.lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        found = present()
        if found:
            return found, 0.0
        started = time.monotonic()
        partial = tempfile.mkdtemp(prefix=f".kdb-kernel-{key}-", dir=root)
        try:
            _build_into(scratch, partial)
            os.rename(partial, final)
        except BaseException:
            shutil.rmtree(partial, ignore_errors=True)
            raise
        return present(), time.monotonic() - started


class KdbTarget:
    """The kernel booted under QEMU and stopped in kdb, its console on a Unix socket that takes
    one client at a time; start() leaves it at kdb's prompt with no client connected."""

    def __init__(self, scratch, image):
        self.scratch = scratch
        self.kernel = image[0]
        self.socket_path = os.path.join(scratch, "kdb.sock")
        self.log_path = os.path.join(scratch, "qemu-kdb.log")
        self.proc = None
        self._log = None

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.stop()
        return False

    def start(self, timeout=120):
        qemu = qemu_console.find_qemu()
        initrd = os.path.join(self.scratch, "kdb-initramfs.gz")
        qemu_console.build_initramfs(initrd, qemu_console.find_busybox(), init=INIT)
        args = [qemu, "-accel", os.environ.get("ZELVON_TEST_QEMU_ACCEL", "tcg"), "-nodefaults",
                "-display", "none", "-no-reboot", "-nic", "none", "-m", "128", "-smp", "1",
                "-kernel", self.kernel, "-initrd", initrd,
                "-append", "console=ttyS0 kgdboc=ttyS0 panic=-1",
                "-chardev", f"socket,id=console,path={self.socket_path},server=on,wait=off",
                "-serial", "chardev:console"]
        self._log = open(self.log_path, "w")
        self.proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=self._log,
                                     stderr=subprocess.STDOUT)
        try:
            deadline = time.monotonic() + timeout
            while not os.path.exists(self.socket_path):
                self._alive()
                if time.monotonic() > deadline:
                    raise KdbKernelError("QEMU did not create its console socket")
                time.sleep(0.02)
            # kdb has stopped the machine once its prompt shows; a return asks for another.
            self.ask("", deadline=deadline)
        except BaseException:
            self.stop()
            raise

    def ask(self, command, deadline=None):
        """Connects, sends the command and a carriage return, reads up to kdb's next prompt,
        disconnects; returns what kdb printed after the command's echo."""
        deadline = deadline or time.monotonic() + 30
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
            s.connect(self.socket_path)
            s.settimeout(0.2)
            seen = b""
            last_sent = 0.0
            while not seen.rstrip(b" ").endswith(PROMPT.rstrip().encode()):
                self._alive()
                now = time.monotonic()
                if now > deadline:
                    raise KdbKernelError(f"kdb did not answer {command!r} in time; it printed "
                                         f"{seen[-400:]!r}; see {self.log_path}")
                if now - last_sent > 3:
                    s.sendall(command.encode() + b"\r")
                    last_sent = now
                try:
                    chunk = s.recv(65536)
                except socket.timeout:
                    continue
                if not chunk:
                    raise KdbKernelError("the target closed its console")
                seen += chunk
        text = seen.decode("latin-1").replace("\r", "")
        if command and command in text:
            text = text.split(command, 1)[1]
        return text

    def _alive(self):
        if self.proc.poll() is not None:
            raise KdbKernelError(f"QEMU ended with {self.proc.returncode}; see {self.log_path}")

    def stop(self):
        qemu_console.end_process(self.proc)
        if self._log:
            self._log.close()
            self._log = None
