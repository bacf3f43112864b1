#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
"""Checks that nothing in the source tree names another version of the suite as its own.

    check_version.py SOURCE_DIR

The version is project(VERSION) in CMakeLists.txt; a bump is that and a new entry at the top of
cmake/debian/changelog (the configure refuses a tree whose newest entry is for another version).
Every other place that names the suite's version (an archive's or package's file name, the
manual pages' header, the suite's name and a version after it) must name that one. Older entries
of the changelog are history and are not read. Each file and line that names another is printed;
the exit status is 1 if there is any.
"""

import os
import re
import subprocess
import sys
from pathlib import Path

# What names a version of the suite.
NAMED = re.compile(r"console[_-]suite(?:-|_| \(| )(\d+\.\d+\.\d+)(?![\d.]*\d)")
SKIPPED_FOLDERS = {".git", "build", "node_modules", "__pycache__"}


def files(root):
    """The tracked files, where git can tell; else every file outside build trees."""
    if (root / ".git").exists():
        listed = subprocess.run(
            ["git", "-C", str(root), "ls-files", "-z"], capture_output=True, check=False
        )
        if listed.returncode == 0:
            return sorted(name.decode() for name in listed.stdout.split(b"\0") if name)
    found = []
    for folder, folders, names in os.walk(root):
        folders[:] = sorted(name for name in folders if name not in SKIPPED_FOLDERS)
        found += [str(Path(folder, name).relative_to(root)) for name in names]
    return sorted(found)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: check_version.py SOURCE_DIR")
    root = Path(sys.argv[1])
    project = re.search(
        r"project\(\s*console_suite\s+VERSION\s+(\d+\.\d+\.\d+)",
        (root / "CMakeLists.txt").read_text(encoding="utf-8"),
    )
    if not project:
        print("CMakeLists.txt: project() gives no VERSION")
        return 1
    version = project.group(1)
    problems = []
    for name in files(root):
        try:
            text = (root / name).read_text(encoding="utf-8")
        except (UnicodeDecodeError, IsADirectoryError, FileNotFoundError):
            continue
        lines = text.splitlines()
        if name == "cmake/debian/changelog":
            lines = lines[:1]
        for number, line in enumerate(lines, 1):
            for match in NAMED.finditer(line):
                if match.group(1) != version:
                    problems.append(
                        f"{name}:{number}: names version {match.group(1)} "
                        f'("{match.group(0)}"); the version is {version}'
                    )
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
