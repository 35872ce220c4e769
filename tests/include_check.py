#!/usr/bin/env python3
"""Holds every #include between folders to the layers of the source tree.

From the top down: app (the program, which wires the subsystems together); the subsystems
link, display, structs, macro and output; settings; core; resources; platform. A subsystem
may include core/, resources/, platform/, the settings every subsystem reads (the record,
settings/user_profile.h, and the preferences beside it, settings/preferences.h) and another
subsystem's *_messages.h, never anything else of another subsystem. Only platform/
(and main.cpp files) may include system headers such as Qt's or POSIX's.

platform/ keeps all its files in sub-folders, each a layer of its own: os/ at the bottom;
ui/, rexx/ and print/ above it, each of which may include os/ but not one another; and
testing/, the hooks for tests, which may include all of them. Only tests/ (the test kit in
tests/support and the fuzz targets too) and bench/ may include platform/testing/. A platform
header whose first line says "Private to" belongs to its own sub-folder: outside it only
platform/testing/ and tests/ may include it.

    include_check.py SOURCE_DIR    checks the tree, lists every include that breaks a rule
    include_check.py --self-test   checks that a tree with broken rules is caught
"""

import os
import re
import sys
import tempfile

SUBSYSTEMS = ("link", "display", "structs", "macro", "output")
BOTTOM = ("core", "resources", "platform")
# What each folder may include from other folders; its own folder is always allowed.
ALLOWED = {
    "platform": (),
    "resources": ("platform",),
    "core": ("resources", "platform"),
    "settings": BOTTOM,
    "app": ("*",),
    "tools": ("settings", "core", "resources", "platform", "tools") + SUBSYSTEMS,
    "bench": ("*",),
    "tests": ("*",),
}
for _s in SUBSYSTEMS:
    ALLOWED[_s] = BOTTOM
# Headers any folder below app may include from the subsystems and settings: the message
# catalogues of the windows, and the settings every subsystem reads.
SHARED_HEADER = re.compile(r"^(?:%s)/[a-z_]+_messages\.h$" % "|".join(SUBSYSTEMS))
SETTINGS_SHARED = ("settings/user_profile.h", "settings/preferences.h")
# The program's own folders may not include system headers outside main.cpp.
PROGRAM = ("app", "core", "resources", "settings") + SUBSYSTEMS
STANDARD = re.compile(r"^(?:[a-z_]+|gtest/gtest\.h|gmock/gmock\.h)$")

# The sub-folders of platform/ and what each may include of the others.
PLATFORM_LAYERS = {
    "os": (),
    "ui": ("os",),
    "rexx": ("os",),
    "print": ("os",),
    "testing": ("os", "ui", "rexx", "print"),
}
# The folders that may include platform/testing/.
TESTING_USERS = ("tests", "bench")
PRIVATE_MARK = "// Private to"

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def allowed(folder, header):
    """Whether a file in `folder` may include the project header `header`."""
    target = header.split("/", 1)[0]
    rules = ALLOWED.get(folder)
    if rules is None or target == folder or "*" in rules or target in rules:
        return True
    if folder in SUBSYSTEMS + ("settings", "tools"):
        return bool(SHARED_HEADER.match(header)) or header in SETTINGS_SHARED
    return False


def platform_layer(path):
    """The sub-folder of platform/ that `path` lies in; '' for a file of platform/ itself."""
    parts = path.split("/")
    return parts[1] if len(parts) > 2 else ""


class Headers:
    """Whether a header of the tree is private, from its first line, read once."""

    def __init__(self, root):
        self.root = root
        self.seen = {}

    def private(self, header):
        if header not in self.seen:
            try:
                with open(os.path.join(self.root, header), encoding="utf-8",
                          errors="replace") as f:
                    self.seen[header] = f.readline().startswith(PRIVATE_MARK)
            except OSError:
                self.seen[header] = False
        return self.seen[header]


def platform_problem(rel, folder, header, headers):
    """Why the include of platform header `header` in file `rel` breaks a rule, or None."""
    target = platform_layer(header)
    if target not in PLATFORM_LAYERS:
        return f'"{header}" is in no sub-folder of platform/'
    if folder == "platform":
        source = platform_layer(rel)
        if source not in PLATFORM_LAYERS or target == source:
            return None
        if target not in PLATFORM_LAYERS[source]:
            return f'platform/{source}/ may not include "{header}"'
        if headers.private(header) and source != "testing":
            return f'"{header}" is private to platform/{target}/'
        return None
    if target == "testing" and folder not in TESTING_USERS:
        return f'only {" and ".join(f + "/" for f in TESTING_USERS)} may include "{header}"'
    if headers.private(header) and folder != "tests":
        return f'"{header}" is private to platform/{target}/'
    return None


def check(root):
    """Every include of the tree that breaks a rule, as 'file:line: text'."""
    problems = []
    headers = Headers(root)
    for folder in sorted(ALLOWED):
        base = os.path.join(root, folder)
        for dirpath, _, names in os.walk(base):
            for name in sorted(names):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, root).replace(os.sep, "/")
                if folder == "platform" and platform_layer(rel) not in PLATFORM_LAYERS:
                    problems.append(f"{rel}:1: platform/ keeps its files in its sub-folders "
                                    f"({', '.join(f + '/' for f in PLATFORM_LAYERS)})")
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        kind, header = m.groups()
                        if kind == '"' and "/" in header and not allowed(folder, header):
                            problems.append(f"{rel}:{number}: {folder}/ may not include "
                                            f"\"{header}\"")
                        elif kind == '"' and header.startswith("platform/"):
                            why = platform_problem(rel, folder, header, headers)
                            if why:
                                problems.append(f"{rel}:{number}: {why}")
                        elif (kind == "<" and folder in PROGRAM and name != "main.cpp"
                              and not STANDARD.match(header)):
                            problems.append(f"{rel}:{number}: only platform/ may include "
                                            f"<{header}>")
    return problems


def self_test():
    """A tree with one include of each forbidden kind, and the allowed ones beside them."""
    private = "// Private to the window layer: a helper.\n#pragma once\n"
    files = {
        "core/a.h": '#include "platform/ui/window.h"\n#include <cstdint>\n',
        "link/ok.cpp": '#include "core/a.h"\n#include "display/display_messages.h"\n'
                       '#include "settings/user_profile.h"\n#include "settings/preferences.h"\n'
                       '#include "platform/os/link_device.h"\n',
        "link/dialog.cpp": '#include "settings/heuristics_dialog.h"\n',
        "link/up.cpp": '#include "app/engine_requests.h"\n',
        "link/side.cpp": '#include "display/ring.h"\n',
        "core/up.cpp": '#include "settings/user_profile.h"\n',
        "display/sys.cpp": "#include <unistd.h>\n#include <QWidget>\n",
        "app/wires.cpp": '#include "link/link_control.h"\n#include "structs/x.h"\n',
        "app/main.cpp": "#include <unistd.h>\n",
        # The layers inside platform/: each may include its own folder and os/.
        "platform/os/thread.h": "#include <pthread.h>\n",
        "platform/os/sys.cpp": '#include "platform/os/thread.h"\n#include <QSettings>\n',
        "platform/ui/window.h": "#include <cstdint>\n",
        "platform/ui/qt_table.h": private + '#include "platform/ui/window.h"\n',
        "platform/ui/qt.cpp": '#include "platform/ui/qt_table.h"\n#include "platform/os/thread.h"\n'
                              "#include <QWidget>\n",
        "platform/rexx/rexx.cpp": '#include "platform/os/thread.h"\n',
        "platform/print/printer.cpp": '#include "platform/os/thread.h"\n',
        "platform/testing/pixels.cpp": '#include "platform/ui/qt_table.h"\n'
                                       '#include "platform/rexx/rexx.h"\n'
                                       '#include "platform/print/printer.h"\n',
        # ... and never the other way, nor a neighbour, nor the testing hooks.
        "platform/os/up.cpp": '#include "platform/ui/window.h"\n',
        "platform/ui/rexx.cpp": '#include "platform/rexx/rexx.h"\n',
        "platform/rexx/print.cpp": '#include "platform/print/printer.h"\n',
        "platform/print/paint.cpp": '#include "platform/ui/paint.h"\n',
        "platform/ui/hooks.cpp": '#include "platform/testing/test_input.h"\n',
        "platform/os/hooks.cpp": '#include "platform/testing/test_devices.h"\n',
        # A file or an include of platform/ outside its sub-folders.
        "platform/stray.cpp": '#include "platform/os/thread.h"\n',
        "platform/misc/odd.cpp": "\n",
        "output/flat.cpp": '#include "platform/printer.h"\n',
        # The testing hooks are for tests, the test kit, fuzz targets and benchmarks only.
        "tests/platform/hold_itest.cpp": '#include "platform/testing/test_input.h"\n'
                                         '#include "platform/ui/qt_table.h"\n',
        "tests/support/kit.cpp": '#include "platform/testing/test_devices.h"\n',
        "tests/fuzz/fuzz_link.cpp": '#include "platform/testing/test_devices.h"\n',
        "bench/drain.cpp": '#include "platform/testing/test_devices.h"\n',
        "app/hooks.cpp": '#include "platform/testing/test_devices.h"\n',
        "display/hooks.cpp": '#include "platform/testing/test_pixels.h"\n',
        "tools/sim.cpp": '#include "platform/testing/test_devices.h"\n',
        # A private header serves its own sub-folder, the testing hooks and tests.
        "display/inner.cpp": '#include "platform/ui/qt_table.h"\n',
        "bench/inner.cpp": '#include "platform/ui/qt_table.h"\n',
    }
    expected = {"link/up.cpp:1", "link/side.cpp:1", "link/dialog.cpp:1", "core/up.cpp:1",
                "display/sys.cpp:1", "display/sys.cpp:2",
                "platform/os/up.cpp:1", "platform/ui/rexx.cpp:1", "platform/rexx/print.cpp:1",
                "platform/print/paint.cpp:1", "platform/ui/hooks.cpp:1", "platform/os/hooks.cpp:1",
                "platform/stray.cpp:1", "platform/misc/odd.cpp:1", "output/flat.cpp:1",
                "app/hooks.cpp:1", "display/hooks.cpp:1", "tools/sim.cpp:1",
                "display/inner.cpp:1", "bench/inner.cpp:1"}
    with tempfile.TemporaryDirectory() as root:
        for rel, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(rel)), exist_ok=True)
            with open(os.path.join(root, rel), "w") as f:
                f.write(text)
        found = {p.split(": ", 1)[0] for p in check(root)}
    if found != expected:
        print(f"include_check self-test: missed {sorted(expected - found)}, "
              f"wrongly found {sorted(found - expected)}")
        return 1
    print("include_check self-test: every broken rule was caught, and nothing else")
    return 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    problems = check(sys.argv[1])
    for p in problems:
        print(p)
    if problems:
        print(f"include_check: {len(problems)} include(s) break the layers")
        return 1
    print("include_check: every include keeps to the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
