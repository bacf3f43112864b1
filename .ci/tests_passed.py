#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
"""Passes a leg only when its tests all ran and none failed, from the JUnit file ctest wrote.

    .ci/tests_passed.py JUNIT_FILE

CMake 3.25's `cmake --workflow` exits 0 when its test step is killed (SIGTERM, SIGKILL, the OOM
killer), and goes on to package. ctest writes its JUnit file only once every test has ended, so
a file that is missing (CI removes it before each leg) means the tests did not all run. Prints
one line: how many ran, passed and were skipped; a fault is one line on standard error, status 1.
"""

import sys
import xml.etree.ElementTree as ElementTree


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: .ci/tests_passed.py JUNIT_FILE\n")
        return 1
    path = argv[1]
    try:
        suite = ElementTree.parse(path).getroot()
    except FileNotFoundError:
        sys.stderr.write(
            f"{path}: not written, so ctest did not finish: it was killed or " "crashed\n"
        )
        return 1
    except (OSError, ElementTree.ParseError) as error:
        sys.stderr.write(f"{path}: cannot be read: {error}\n")
        return 1
    cases = suite.findall("testcase")
    failed = [
        case.get("name")
        for case in cases
        if case.find("failure") is not None or case.find("error") is not None
    ]
    skipped = [
        case
        for case in cases
        if case.get("status") in ("notrun", "disabled") or case.find("skipped") is not None
    ]
    if not cases:
        sys.stderr.write(f"{path}: no test ran\n")
        return 1
    if failed:
        sys.stderr.write(
            f"{path}: {len(failed)} of {len(cases)} tests failed: " f"{' '.join(failed)}\n"
        )
        return 1
    print(f"{path}: {len(cases) - len(skipped)} passed, 0 failed, {len(skipped)} skipped")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
