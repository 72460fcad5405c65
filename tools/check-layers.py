#!/usr/bin/env python3
"""Checks that #include "folder/..." lines of src/ point only down the layers.

Layers, lowest first: base, platform, core, data, shell, the business folders (every
other folder of src/ except app), app. A file may include its own layer and the layers
below. A business folder may include another business folder only through its services/
subfolder, never its windows. app may include everything. Angle-bracket includes are
left alone.

Usage: check-layers.py [SOURCE_ROOT]   (default: src/ next to this tools/ folder)
Prints "file:line: layer X may not include Y" per violation; exit code 1 when there is
any, 0 when there is none, 2 when the root is not a folder.
"""

import os
import re
import sys

FIXED = ["base", "platform", "core", "data", "shell"]
BUSINESS_RANK = len(FIXED)
APP = "app"
SOURCE_SUFFIXES = (".h", ".hpp", ".hh", ".cpp", ".cc", ".cxx", ".inl", ".ipp")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def rank(folder):
    if folder in FIXED:
        return FIXED.index(folder)
    if folder == APP:
        return BUSINESS_RANK + 1
    return BUSINESS_RANK


def target_parts(root, including_file, path):
    """The include's path below root as a list of parts, or None when it leaves root.

    Like the compiler, a quoted include is looked up next to the including file first,
    then under the source root (the include directory every target has)."""
    beside = os.path.normpath(os.path.join(os.path.dirname(including_file), path))
    if os.path.exists(beside):
        resolved = beside
    else:
        resolved = os.path.normpath(os.path.join(root, path))
    rel = os.path.relpath(resolved, root)
    if rel.startswith(".."):
        return None
    return rel.split(os.sep)


def allowed(own, parts, folders):
    target = parts[0]
    if len(parts) < 2 or target not in folders:
        return True  # a file in root itself or an outside header: not a layer
    if own == APP or own == target:
        return True
    own_rank, target_rank = rank(own), rank(target)
    if own_rank == BUSINESS_RANK and target_rank == BUSINESS_RANK:
        return len(parts) > 2 and parts[1] == "services"
    return target_rank < own_rank


def check(root):
    root = os.path.abspath(root)
    folders = {d for d in os.listdir(root) if os.path.isdir(os.path.join(root, d))}
    shown_base = os.path.dirname(root)
    violations = []
    for own in sorted(folders):
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, own)):
            dirnames.sort()
            for name in sorted(filenames):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(dirpath, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        parts = target_parts(root, path, m.group(1))
                        if parts is None or allowed(own, parts, folders):
                            continue
                        shown = os.path.relpath(path, shown_base)
                        violations.append(f"{shown}:{number}: layer {own} may not include {m.group(1)}")
    return violations


def main(argv):
    default = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "src")
    root = argv[1] if len(argv) > 1 else default
    if not os.path.isdir(root):
        print(f"check-layers: {root} is not a folder", file=sys.stderr)
        return 2
    violations = check(root)
    for v in violations:
        print(v)
    return 1 if violations else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
