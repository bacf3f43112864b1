#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
"""tests/check_version.py against source trees of its own, at version 2.0.0: each case writes
one file besides CMakeLists.txt, and compares the exit status and standard output, and that
standard error is empty.

    check_version_test.py CHECKER WORK_DIR
"""

import shutil
import sys
from pathlib import Path

# Run from the source tree: no bytecode cache is written into it.
sys.dont_write_bytecode = True
import harness  # noqa: E402

CHECKER, WORK = (Path(arg).resolve() for arg in sys.argv[1:3])
# The suite's names, kept apart from the versions here, so that this file names no version of
# the suite to the check itself.
SUITE, PACKAGE = "console_suite", "console-suite"
CHANGELOG = (
    PACKAGE + " ({}) unstable; urgency=medium\n\n  * A release.\n\n"
    " -- someone <someone@example.org>  Tue, 22 Dec 2026 00:00:00 +0000\n\n"
    + PACKAGE
    + " (1.9.0) unstable; urgency=medium\n"
)
STALE = '{}:{}: names version 1.9.0 ("{}"); the version is 2.0.0\n'
# name, file, its text, exit status, standard output
CASES = [
    ("current", "README.md", f"Unpack {SUITE}-2.0.0-s390x-linux-gnu.tar.gz.\n", 0, ""),
    ("other_numbers", "README.md", f"CMake 3.25.1 and g++ 12.2.0; {SUITE}-<version>.\n", 0, ""),
    (
        "stale_archive_name",
        "docs/RELEASING.md",
        f"One\n{SUITE}-1.9.0-Source.tar.gz\n",
        1,
        STALE.format("docs/RELEASING.md", 2, f"{SUITE}-1.9.0"),
    ),
    (
        "stale_package_name",
        "README.md",
        f"apt install ./{PACKAGE}_1.9.0_amd64.deb\n",
        1,
        STALE.format("README.md", 1, f"{PACKAGE}_1.9.0"),
    ),
    ("older_changelog_entries", "cmake/debian/changelog", CHANGELOG.format("2.0.0"), 0, ""),
    (
        "changelog_not_bumped",
        "cmake/debian/changelog",
        CHANGELOG.format("1.9.0"),
        1,
        STALE.format("cmake/debian/changelog", 1, f"{PACKAGE} (1.9.0"),
    ),
]


class VersionChecker(harness.TestCase):
    def test_cases(self):
        for name, path, text, status, output in CASES:
            with self.subTest(name):
                root = WORK / name
                shutil.rmtree(root, ignore_errors=True)
                (root / path).parent.mkdir(parents=True, exist_ok=True)
                (root / "CMakeLists.txt").write_text(
                    "project(\n  console_suite\n  VERSION 2.0.0)\n"
                )
                (root / path).write_text(text)
                done = harness.run([sys.executable, CHECKER, root], text=True)
                self.assertRan(done, status, stdout=output, stderr="")


if __name__ == "__main__":
    harness.main()
