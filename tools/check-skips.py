#!/usr/bin/env python3
"""Prints every skipped GoogleTest case of a test run with its reason.

Usage: check-skips.py RESULT_FOLDER ALLOWED_LIST
RESULT_FOLDER holds the XML reports (GTEST_OUTPUT=xml:FOLDER/). ALLOWED_LIST names the
cases that may be skipped, one "Suite.Case  reason" a line ('#' starts a comment).
Exit code 1 when a case was skipped that the list does not name, or when the folder
has no report at all (nothing ran); 0 otherwise.
"""

import os
import sys
import xml.etree.ElementTree as ET


def allowed_cases(path):
    allowed = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            name, _, reason = line.partition(" ")
            allowed[name] = reason.strip()
    return allowed


def skipped_cases(folder):
    """(executable, Suite.Case, message) of every skipped case; None when no report exists."""
    reports = sorted(f for f in os.listdir(folder) if f.endswith(".xml"))
    if not reports:
        return None
    found = []
    for report in reports:
        try:
            root = ET.parse(os.path.join(folder, report)).getroot()
        except ET.ParseError as e:
            print(f"check-skips: {report} is not readable: {e}")
            continue
        for case in root.iter("testcase"):
            skip = case.find("skipped")
            if skip is None and case.get("result") != "skipped":
                continue
            message = (skip.get("message") if skip is not None else "") or ""
            found.append((report[:-4], f"{case.get('classname')}.{case.get('name')}", " ".join(message.split())))
    return found


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip())
        return 2
    allowed = allowed_cases(argv[2])
    found = skipped_cases(argv[1])
    if found is None:
        print(f"check-skips: no test report in {argv[1]}")
        return 1
    unexpected = [f for f in found if f[1] not in allowed]
    print(f"Skipped tests: {len(found)}")
    for exe, name, message in found:
        mark = "" if name in allowed else "  <- not listed in tests/skipped-tests.txt"
        print(f"  {exe}: {name}: {message or allowed.get(name, '')}{mark}")
    return 1 if unexpected else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
