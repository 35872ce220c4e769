#!/usr/bin/env python3
"""Holds every #include between folders to the layers of the source tree.

From the top down: app (the program, which wires the subsystems together); the subsystems
link, display, structs, macro and output; settings; core; resources; platform. A subsystem
may include core/, resources/, platform/, the settings every subsystem reads (the record,
settings/user_profile.h, and the preferences beside it, settings/preferences.h) and another
subsystem's *_messages.h, never anything else of another subsystem. Only platform/
(and main.cpp files) may include system headers such as Qt's or POSIX's.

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


def check(root):
    """Every include of the tree that breaks a rule, as 'file:line: text'."""
    problems = []
    for folder in sorted(ALLOWED):
        base = os.path.join(root, folder)
        for dirpath, _, names in os.walk(base):
            for name in sorted(names):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, root)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        kind, header = m.groups()
                        if kind == '"' and "/" in header and not allowed(folder, header):
                            problems.append(f"{rel}:{number}: {folder}/ may not include "
                                            f"\"{header}\"")
                        elif (kind == "<" and folder in PROGRAM and name != "main.cpp"
                              and not STANDARD.match(header)):
                            problems.append(f"{rel}:{number}: only platform/ may include "
                                            f"<{header}>")
    return problems


def self_test():
    """A tree with one include of each forbidden kind, and the allowed ones beside them."""
    files = {
        "core/a.h": '#include "platform/window.h"\n#include <cstdint>\n',
        "link/ok.cpp": '#include "core/a.h"\n#include "display/display_messages.h"\n'
                       '#include "settings/user_profile.h"\n#include "settings/preferences.h"\n',
        "link/dialog.cpp": '#include "settings/heuristics_dialog.h"\n',
        "link/up.cpp": '#include "app/engine_requests.h"\n',
        "link/side.cpp": '#include "display/ring.h"\n',
        "core/up.cpp": '#include "settings/user_profile.h"\n',
        "display/sys.cpp": "#include <unistd.h>\n#include <QWidget>\n",
        "app/wires.cpp": '#include "link/link_control.h"\n#include "structs/x.h"\n',
        "platform/qt.cpp": "#include <QWidget>\n",
        "app/main.cpp": "#include <unistd.h>\n",
    }
    expected = {"link/up.cpp:1", "link/side.cpp:1", "link/dialog.cpp:1", "core/up.cpp:1", "display/sys.cpp:1",
                "display/sys.cpp:2"}
    with tempfile.TemporaryDirectory() as root:
        for rel, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(rel)), exist_ok=True)
            with open(os.path.join(root, rel), "w") as f:
                f.write(text)
        found = {p.split(": ", 1)[0] for p in check(root)}
    if found != expected:
        print(f"include_check self-test: found {sorted(found)}, expected {sorted(expected)}")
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
