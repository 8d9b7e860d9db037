#!/usr/bin/env python3
"""The source folders' layers, checked.

A file includes only from its own folder and the folders below it; the feature folders of the
windows do not include each other (what one needs of another, the main window hands down); tools/
builds on the layers without windows. Every include is resolved as the compiler would (quoted ones
beside the file first, then from src/; angle-bracket ones from src/), however it is spaced. Every
folder under src/ must be one the rules know, and each library or program in src/CMakeLists.txt
may be built only from the folders its layer allows.

Usage: check-layers.py SRC_DIR. Prints each fault, one per line, and fails when there is one.
"""

import os
import re
import sys

# From the ground up; the folders of one entry are one layer.
LAYERS = [
    ["core"],
    ["config"],
    ["data"],
    ["lists"],
    ["ui/common"],
    ["ui/users", "ui/orders", "ui/licensekeys", "ui/licenseframes", "ui/settings", "ui/history"],
    ["ui/main"],
    ["app"],
]
# Folders beside the layers, with the folders they may include from.
SIDE_FOLDERS = {"tools": ["core", "config", "data", "lists"]}
# What each target of src/CMakeLists.txt may be built from.
TARGETS = {
    "tessaly_core": ["core", "config", "data", "lists"],
    "tessaly_ui": ["ui/common", "ui/users", "ui/orders", "ui/licensekeys", "ui/licenseframes",
                   "ui/settings", "ui/history", "ui/main", "app"],
    "tessaly-desktop": ["app"],
    "tessaly-config": ["tools"],
}
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".cxx", ".inc", ".qrc")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def folder_of(relative):
    """The layer folder of a path relative to src/: its first part, or ui/<feature>."""
    parts = relative.split("/")
    if parts[0] == "ui" and len(parts) > 2:
        return "ui/" + parts[1]
    return parts[0] if len(parts) > 1 else ""


def allowed_from(folder):
    """The folders a file of that folder may include from; None for a folder no rule knows."""
    if folder in SIDE_FOLDERS:
        return set(SIDE_FOLDERS[folder]) | {folder}
    for rank, layer in enumerate(LAYERS):
        if folder in layer:
            below = {f for lower in LAYERS[:rank] for f in lower}
            return below | {folder}
    return None


def resolve(src, including, bracket, name):
    """The included file relative to src/, or None for a file outside it (a system header)."""
    candidates = []
    if bracket == '"':
        candidates.append(os.path.join(os.path.dirname(including), name))
    candidates.append(os.path.join(src, name))
    for candidate in candidates:
        path = os.path.normpath(candidate)
        if os.path.isfile(path):
            relative = os.path.relpath(path, src)
            return None if relative.startswith("..") else relative.replace(os.sep, "/")
    # Not found: a header of the system, or a generated one; a name that points into src/ is still
    # checked by its folder.
    path = os.path.normpath(os.path.join(os.path.dirname(including) if bracket == '"' else src, name))
    relative = os.path.relpath(path, src).replace(os.sep, "/")
    if not relative.startswith("..") and allowed_from(folder_of(relative)) is not None:
        return relative
    return None


def source_files(src):
    for root, dirs, files in os.walk(src):
        dirs.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                path = os.path.join(root, name)
                yield path, os.path.relpath(path, src).replace(os.sep, "/")


def check_includes(src):
    faults = []
    for path, relative in source_files(src):
        folder = folder_of(relative)
        if not folder:
            if relative != "CMakeLists.txt":
                faults.append(f"{relative}: a file directly in src/, in no layer")
            continue
        allowed = allowed_from(folder)
        if allowed is None:
            faults.append(f"{relative}: the folder {folder}/ is in no layer")
            continue
        with open(path, encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = resolve(src, path, match.group(1), match.group(2))
                if target is None:
                    continue
                target_folder = folder_of(target)
                if target_folder not in allowed:
                    faults.append(f"{relative}:{number}: includes {target} ({target_folder}/), "
                                  f"not of its layer or below")
    return faults


def target_blocks(cmake_text):
    """(target, [source paths]) for every add_library, add_executable and target_sources."""
    command = re.compile(r"\b(add_library|add_executable|target_sources)\s*\(([^)]*)\)", re.S)
    for match in command.finditer(cmake_text):
        body = re.sub(r"#[^\n]*", "", match.group(2)).split()
        if not body:
            continue
        sources = [word for word in body[1:] if word.endswith(SOURCE_SUFFIXES) and "$" not in word]
        yield body[0], sources


def check_targets(src):
    faults = []
    with open(os.path.join(src, "CMakeLists.txt"), encoding="utf-8") as text:
        cmake_text = text.read()
    for target, sources in target_blocks(cmake_text):
        if target not in TARGETS:
            if sources:
                faults.append(f"CMakeLists.txt: the target {target} is in no rule of this check")
            continue
        for source in sources:
            folder = folder_of(source)
            if folder not in TARGETS[target]:
                faults.append(f"CMakeLists.txt: {source} ({folder or 'src'}/) is built into {target}, "
                              f"which holds only {', '.join(f + '/' for f in TARGETS[target])}")
    return faults


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    src = os.path.abspath(sys.argv[1])
    faults = check_includes(src) + check_targets(src)
    for fault in faults:
        print(fault)
    if faults:
        return 1
    print("every include stays at its layer or below, no feature folder includes another, "
          "and each library holds only its layers' folders")
    return 0


if __name__ == "__main__":
    sys.exit(main())
