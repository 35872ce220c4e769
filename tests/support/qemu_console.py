"""A real shell on a serial console for tests: Debian's kernel booted under QEMU with a tiny
busybox initramfs built in a scratch directory, its first serial port on a Unix socket.

    with QemuConsole(scratch, files={"lines.txt": text}) as target:
        link_name = target.socket_path   # what the program under test connects to

With debian_initramfs=True the kernel boots with its own initramfs from /boot instead, stopped
at its first break point, so the console is the shell a user meets there: busybox's
"(initramfs) " prompt, with the cursor position query that its line editor sends each time.

With telnet=True the serial port is a telnet server on a free TCP port of 127.0.0.1 instead
(QEMU's socket chardev with telnet=on, which makes a telnet BREAK a break of the guest's serial
line), and the kernel takes SysRq on it (sysrq_always_enabled=1):

    with QemuConsole(scratch, telnet=True) as target:
        link_name = target.link_name   # telnet:127.0.0.1:PORT

Nothing is skipped: a missing QEMU, kernel or static busybox raises QemuConsoleError naming the
package that scripts/install-deps.sh installs for it.
"""

import glob
import gzip
import io
import os
import re
import shutil
import socket
import struct
import subprocess
import time

PROMPT = "target# "
INITRAMFS_PROMPT = "(initramfs) "
READY_MARK = "zelvon-console-ready"

INIT = """#!/bin/busybox sh
/bin/busybox --install -s /bin
export PATH=/bin
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
echo 1 > /proc/sys/kernel/printk
export PS1='%s'
exec setsid cttyhack sh
""" % PROMPT



def end_process(proc):
    """Ends a QEMU that still runs: asked first, killed after 10 s."""
    if proc and proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()

class QemuConsoleError(Exception):
    """The console could not be set up or did not come up."""


def free_port():
    """A TCP port of 127.0.0.1 that nothing listens on now."""
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def find_qemu():
    path = shutil.which("qemu-system-x86_64")
    if not path:
        raise QemuConsoleError("qemu-system-x86_64 is not installed: install the Debian package "
                               "qemu-system-x86 (scripts/install-deps.sh does)")
    return path


def _version_key(path):
    return [int(n) if n.isdigit() else n for n in re.split(r"(\d+)", os.path.basename(path))]


def find_kernel():
    """ZELVON_TEST_KERNEL, or the newest /boot/vmlinuz-*."""
    chosen = os.environ.get("ZELVON_TEST_KERNEL")
    if chosen:
        if not os.access(chosen, os.R_OK):
            raise QemuConsoleError(f"ZELVON_TEST_KERNEL={chosen} cannot be read")
        return chosen
    kernels = sorted((k for k in glob.glob("/boot/vmlinuz-*") if os.access(k, os.R_OK)),
                     key=_version_key)
    if not kernels:
        raise QemuConsoleError("no readable kernel image in /boot: install the Debian package "
                               "linux-image-cloud-amd64 (scripts/install-deps.sh does), or set "
                               "ZELVON_TEST_KERNEL")
    return kernels[-1]


def find_initrd(kernel, scratch=None):
    """ZELVON_TEST_INITRD, or the initramfs that Debian built for `kernel`; where the kernel
    came without one (its image installed before initramfs-tools), one is made in `scratch`."""
    chosen = os.environ.get("ZELVON_TEST_INITRD")
    if chosen:
        if not os.access(chosen, os.R_OK):
            raise QemuConsoleError(f"ZELVON_TEST_INITRD={chosen} cannot be read")
        return chosen
    version = os.path.basename(kernel)[len("vmlinuz-"):]
    path = os.path.join(os.path.dirname(kernel), f"initrd.img-{version}")
    if not os.access(path, os.R_OK) and scratch and shutil.which("mkinitramfs"):
        made = os.path.join(scratch, f"initrd.img-{version}")
        if subprocess.run(["mkinitramfs", "-o", made, version], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode == 0:
            return made
    if not os.access(path, os.R_OK):
        raise QemuConsoleError(f"no readable {path}: install the Debian package "
                               "initramfs-tools and reinstall the kernel package, or set "
                               "ZELVON_TEST_INITRD")
    return path


def _is_static_elf(path):
    """True for an ELF executable without a program interpreter (statically linked)."""
    with open(path, "rb") as f:
        head = f.read(64)
        if head[:4] != b"\x7fELF" or head[4] != 2:
            return False
        phoff, = struct.unpack_from("<Q", head, 32)
        phentsize, phnum = struct.unpack_from("<HH", head, 54)
        f.seek(phoff)
        table = f.read(phentsize * phnum)
    return all(struct.unpack_from("<I", table, i * phentsize)[0] != 3  # PT_INTERP
               for i in range(phnum))


def find_busybox():
    for path in ("/bin/busybox", "/usr/bin/busybox"):
        if os.path.exists(path) and _is_static_elf(path):
            return path
    raise QemuConsoleError("no statically linked busybox: install the Debian package "
                           "busybox-static (scripts/install-deps.sh does)")


def _cpio_entry(name, mode, data=b"", rdev=(0, 0)):
    """One entry of a newc cpio archive, padded to four bytes."""
    name_bytes = name.encode() + b"\0"
    fields = [0, mode, 0, 0, 1, 0, len(data), 0, 0, rdev[0], rdev[1], len(name_bytes), 0]
    header = b"070701" + b"".join(b"%08X" % v for v in fields)
    out = header + name_bytes
    out += b"\0" * (-len(out) % 4)
    out += data
    out += b"\0" * (-len(out) % 4)
    return out


def build_initramfs(path, busybox, files=None, init=INIT):
    """A gzip'd newc archive: busybox, /init (the script `init`), /dev/console, and `files`
    (name -> bytes/str)."""
    archive = io.BytesIO()
    for d in (".", "bin", "dev", "proc", "sys", "tmp"):
        archive.write(_cpio_entry(d, 0o040755))
    archive.write(_cpio_entry("dev/console", 0o020600, rdev=(5, 1)))
    with open(busybox, "rb") as f:
        archive.write(_cpio_entry("bin/busybox", 0o100755, f.read()))
    archive.write(_cpio_entry("init", 0o100755, init.encode()))
    for name, content in (files or {}).items():
        data = content.encode() if isinstance(content, str) else content
        archive.write(_cpio_entry(name.lstrip("/"), 0o100644, data))
    archive.write(_cpio_entry("TRAILER!!!", 0))
    with gzip.open(path, "wb", compresslevel=1) as f:
        f.write(archive.getvalue())


class QemuConsole:
    """One booted target. Its console socket takes one client at a time; start() leaves it
    with the shell at its prompt and no client connected."""

    def __init__(self, scratch, files=None, memory_mb=256, debian_initramfs=False, telnet=False):
        self.scratch = scratch
        self.files = files or {}
        self.memory_mb = memory_mb
        self.debian_initramfs = debian_initramfs
        self.telnet = telnet
        self.telnet_port = None
        self.prompt = INITRAMFS_PROMPT if debian_initramfs else PROMPT
        self.socket_path = os.path.join(scratch, "console.sock")
        self.log_path = os.path.join(scratch, "qemu.log")
        self.proc = None

    def __enter__(self):
        self.start()
        return self

    @property
    def link_name(self):
        """The name the program under test opens: the socket's path, or telnet:HOST:PORT."""
        if self.telnet:
            return f"telnet:127.0.0.1:{self.telnet_port}"
        return self.socket_path

    def _connect(self):
        if self.telnet:
            return socket.create_connection(("127.0.0.1", self.telnet_port), timeout=5)
        s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        s.connect(self.socket_path)
        return s

    def __exit__(self, *exc):
        self.stop()
        return False

    def start(self, timeout=120):
        qemu, kernel = find_qemu(), find_kernel()
        if self.debian_initramfs:
            initrd = find_initrd(kernel, self.scratch)
            # A panic= argument would make the break point's shell a reboot.
            append = "console=ttyS0 quiet loglevel=1 break=top"
            memory = max(self.memory_mb, 512)
        else:
            initrd = os.path.join(self.scratch, "initramfs.gz")
            build_initramfs(initrd, find_busybox(), self.files)
            append = "console=ttyS0 quiet loglevel=1 panic=-1"
            memory = self.memory_mb
        if self.telnet:
            self.telnet_port = free_port()
            append += " sysrq_always_enabled=1"
            chardev = (f"socket,id=console,host=127.0.0.1,port={self.telnet_port},server=on,"
                       "wait=off,telnet=on")
        else:
            chardev = f"socket,id=console,path={self.socket_path},server=on,wait=off"
        args = [qemu, "-nodefaults", "-display", "none", "-no-reboot", "-nic", "none",
                "-m", str(memory), "-smp", "1", "-kernel", kernel, "-initrd", initrd,
                "-append", append, "-chardev", chardev, "-serial", "chardev:console"]
        # Software emulation: the same on every machine, and a /dev/kvm that is present need
        # not work (inside a virtual machine it may hang the guest).
        args[1:1] = ["-accel", os.environ.get("ZELVON_TEST_QEMU_ACCEL", "tcg")]
        self._log = open(self.log_path, "w")
        self.proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=self._log,
                                     stderr=subprocess.STDOUT)
        try:
            self._wait_ready(timeout)
        except BaseException:
            self.stop()
            raise

    def _wait_ready(self, timeout):
        deadline = time.monotonic() + timeout
        while not self._listening():
            self._alive()
            if time.monotonic() > deadline:
                raise QemuConsoleError("QEMU did not create its console socket")
            time.sleep(0.02)
        seen = self.talk(f"echo {READY_MARK}-$((6*7))\r", f"{READY_MARK}-42", deadline)
        if self.prompt not in seen.split(f"{READY_MARK}-42", 1)[-1]:
            self.talk("", self.prompt, deadline)

    def _listening(self):
        if not self.telnet:
            return os.path.exists(self.socket_path)
        # QEMU's listening socket, as /proc/net/tcp lists it (state 0A): a probe connection
        # would take the console's one client place.
        wanted = ":%04X" % self.telnet_port
        try:
            with open("/proc/net/tcp") as f:
                return any(line.split()[1].endswith(wanted) and line.split()[3] == "0A"
                           for line in f.readlines()[1:])
        except OSError:
            return False

    def talk(self, text, until, deadline):
        """Connects, sends `text` (again every few seconds while nothing answers, for the
        shell may not be up yet), reads until `until` shows, disconnects; returns the text.
        On a telnet console the server's option requests come along and are left unanswered."""
        with self._connect() as s:
            s.settimeout(0.2)
            seen = b""
            last_sent = 0.0
            while until.encode() not in seen:
                self._alive()
                now = time.monotonic()
                if now > deadline:
                    tail = seen[-400:].decode("latin-1")
                    raise QemuConsoleError(f"the target did not answer {text!r} in time; "
                                           f"its console ended with {tail!r}; see {self.log_path}")
                if text and now - last_sent > 3:
                    s.sendall(text.encode())
                    last_sent = now
                try:
                    chunk = s.recv(65536)
                except socket.timeout:
                    continue
                if not chunk:
                    raise QemuConsoleError("the target closed its console")
                seen += chunk
            # Let the prompt that follows arrive before leaving.
            end = time.monotonic() + 0.3
            while time.monotonic() < end:
                try:
                    chunk = s.recv(65536)
                    if not chunk:
                        break
                    seen += chunk
                except socket.timeout:
                    pass
        return seen.decode("latin-1")

    def _alive(self):
        if self.proc.poll() is not None:
            raise QemuConsoleError(f"QEMU ended with {self.proc.returncode}; see {self.log_path}")

    def stop(self):
        end_process(self.proc)
        if getattr(self, "_log", None):
            self._log.close()
            self._log = None
