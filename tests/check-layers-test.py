#!/usr/bin/env python3
"""The layer check checked: a copy of src/ passes it, and each fault planted in a fresh copy fails it
with a line that names the planted file.

Usage: check-layers-test.py SRC_DIR CHECKER
"""

import os
import shutil
import subprocess
import sys
import tempfile


def append(relative, text):
    def plant(src):
        path = os.path.join(src, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "a", encoding="utf-8") as file:
            file.write(text)
    return plant


def replace(relative, old, new):
    def plant(src):
        path = os.path.join(src, relative)
        with open(path, encoding="utf-8") as file:
            text = file.read()
        if old not in text:
            raise SystemExit(f"cannot plant: {old!r} is not in {relative}")
        with open(path, "w", encoding="utf-8") as file:
            file.write(text.replace(old, new, 1))
    return plant


# (what, how, a text the check's output must hold)
PLANTS = [
    ("a feature folder no rule knows", append("ui/reports/ReportsView.h", '#include "core/Clock.h"\n'),
     "ui/reports/ReportsView.h"),
    ("a feature including another by a relative path",
     append("ui/licensekeys/LicenseKeysView.cpp", '#include "../orders/OrdersView.h"\n'),
     "ui/licensekeys/LicenseKeysView.cpp"),
    ("a feature including another in angle brackets",
     append("ui/licensekeys/LicenseKeysView.cpp", "#include <ui/orders/OrdersView.h>\n"),
     "ui/licensekeys/LicenseKeysView.cpp"),
    ("an include spaced oddly", append("lists/ListRows.cpp", '#  include  "ui/main/MainWindow.h"\n'),
     "lists/ListRows.cpp"),
    ("a tool including a window", append("tools/tessaly-config.cpp", '#include "ui/main/MainWindow.h"\n'),
     "tools/tessaly-config.cpp"),
    ("a window built into the core library",
     replace("CMakeLists.txt", "    core/Clock.h\n", "    core/Clock.h ui/main/AboutDialog.cpp\n"),
     "ui/main/AboutDialog.cpp"),
]


def run(checker, src):
    done = subprocess.run([sys.executable, checker, src], capture_output=True, text=True)
    return done.returncode, done.stdout + done.stderr


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    src, checker = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        copy = os.path.join(scratch, "src")
        shutil.copytree(src, copy)
        status, output = run(checker, copy)
        if status != 0:
            failures.append(f"the unchanged sources fail the check:\n{output}")
        for what, plant, expected in PLANTS:
            shutil.rmtree(copy)
            shutil.copytree(src, copy)
            plant(copy)
            status, output = run(checker, copy)
            if status == 0 or expected not in output:
                failures.append(f"{what}: not found (exit {status}):\n{output}")
            else:
                print(f"found: {what}")
    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
