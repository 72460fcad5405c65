#!/usr/bin/env python3
"""The layering checker against small source trees: a clean one, and the same tree with
includes planted that point up a layer or into another business folder's windows.

Usage: planted_test.py PATH/TO/check-layers.py
"""

import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = None

# Every file of the clean tree; each include here is allowed.
CLEAN = {
    "base/Error.h": ["<QString>"],
    "platform/firebird/Connection.h": ["base/Error.h", "<memory>"],
    "platform/x/A.cpp": ["platform/firebird/Connection.h", "A.h"],
    "platform/x/A.h": [],
    "core/helpers/Format.h": ["platform/firebird/Connection.h", "base/Error.h"],
    "data/rights/Policy.h": ["core/helpers/Format.h"],
    "shell/window/MdiChildForm.h": ["data/rights/Policy.h", "<QWidget>"],
    "sales/services/Prices.h": ["data/rights/Policy.h"],
    "sales/windows/TAuftrag.h": ["shell/window/MdiChildForm.h", "sales/services/Prices.h"],
    "shipping/TLieferschein.cpp": ["sales/services/Prices.h", "shell/window/MdiChildForm.h", "../shipping/Rules.h"],
    "shipping/Rules.h": [],
    "app/main.cpp": ["sales/windows/TAuftrag.h", "shipping/Rules.h", "shell/window/MdiChildForm.h"],
}

# Planted includes: (file, include, layer named in the report).
PLANTED = [
    ("platform/x/A.cpp", "shell/window/MdiChildForm.h", "platform"),
    ("shipping/TLieferschein.cpp", "sales/windows/TAuftrag.h", "shipping"),
    ("base/Error.h", "platform/firebird/Connection.h", "base"),
    ("data/rights/Policy.h", "shell/window/MdiChildForm.h", "data"),
    ("shell/window/MdiChildForm.h", "sales/services/Prices.h", "shell"),
    ("sales/services/Prices.h", "app/main.cpp", "sales"),
    ("core/helpers/Format.h", "../../data/rights/Policy.h", "core"),
]


def include_line(target):
    return f"#include {target}\n" if target.startswith("<") else f'#include "{target}"\n'


def write_tree(root, planted):
    """Writes the clean tree plus the planted includes; returns the expected report lines."""
    expected = []
    for rel, includes in CLEAN.items():
        lines = ["// test file\n"] + [include_line(i) for i in includes]
        # Commented-out includes are not includes.
        lines.append('// #include "app/main.cpp"\n')
        for file, target, layer in planted:
            if file == rel:
                lines.append(include_line(target))
                expected.append(f"src/{rel}:{len(lines)}: layer {layer} may not include {target}")
        path = os.path.join(root, "src", rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.writelines(lines)
    return expected


def run_checker(root):
    return subprocess.run([sys.executable, CHECKER, os.path.join(root, "src")],
                          capture_output=True, text=True, check=False)


class PlantedIncludes(unittest.TestCase):
    def test_clean_tree_passes(self):
        with tempfile.TemporaryDirectory() as root:
            self.assertEqual(write_tree(root, []), [])
            result = run_checker(root)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            self.assertEqual(result.stdout, "")

    def test_each_planted_include_is_named_alone(self):
        for planted in PLANTED:
            with self.subTest(file=planted[0], include=planted[1]), tempfile.TemporaryDirectory() as root:
                expected = write_tree(root, [planted])
                result = run_checker(root)
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                self.assertEqual(result.stdout.splitlines(), expected)

    def test_all_planted_includes_together(self):
        with tempfile.TemporaryDirectory() as root:
            expected = write_tree(root, PLANTED)
            result = run_checker(root)
            self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
            self.assertEqual(sorted(result.stdout.splitlines()), sorted(expected))
            self.assertEqual(len(expected), len(PLANTED))

    def test_missing_root_is_refused(self):
        with tempfile.TemporaryDirectory() as root:
            result = run_checker(os.path.join(root, "nothing"))
            self.assertEqual(result.returncode, 2)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: planted_test.py PATH/TO/check-layers.py")
    CHECKER = sys.argv.pop(1)
    unittest.main()
