#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
"""tests/check_readme.py against a source tree of its own: one program, greet_line, whose
expected output and README row each case sets. Every case compares the exit status and standard
output.

    check_readme_test.py CHECKER WORK_DIR
"""

import shutil
import subprocess
import sys
from pathlib import Path

CHECKER, WORK = (Path(arg).resolve() for arg in sys.argv[1:3])

README = """## What each program writes

```console
$ greet_line
{console}$
```

Byte by byte:

| program | standard output |
|---------|-----------------|
| `greet_line` | {row} |

## Targets

| target | width, byte order | tests run by | Debian packages |
|--------|-------------------|--------------|-----------------|
"""
ROW = "README: the program table's row for greet_line says '{}'; it should say '{}'\n"


def tree(root, expected, row, console):
    """The files the checker reads, with no target and no count said in prose."""
    shutil.rmtree(root, ignore_errors=True)
    (root / "programs/greet_line").mkdir(parents=True)
    (root / "cmake/debian").mkdir(parents=True)
    (root / "programs/greet_line/expected.out").write_bytes(expected)
    (root / "README.md").write_bytes(README.format(row=row, console=console).encode())
    for name in ("cmake/targets.txt", "cmake/debian/changelog", "CMakeLists.txt"):
        (root / name).write_bytes(b"")


def main():
    # name, expected.out, the README's row and console output, status, standard output. The rows
    # are the README's text: r"" keeps each backslash as it is there.
    cases = [
        ("row_out_of_date", b"hello\n", r"`hello`", "hello\n", 1,
         ROW.format(r"`hello`", r"`hello\n`")),
        ("backslash_and_tab", b"a\\b\tc\n", r"`a\\b\tc\n`", "a\\b\tc\n", 0, ""),
        ("backslash_row_out_of_date", b"a\\b\n", r"`a\b\n`", "a\\b\n", 1,
         ROW.format(r"`a\b\n`", r"`a\\b\n`")),
        # A byte that is no part of a UTF-8 character: escaped in the table, U+FFFD on a terminal.
        ("not_utf8", b"caf\xe9\n", r"`caf\xe9\n`", "caf\ufffd\n", 0, ""),
        ("not_utf8_row_out_of_date", b"caf\xe9\n", r"`cafe\n`", "caf\ufffd\n", 1,
         ROW.format(r"`cafe\n`", r"`caf\xe9\n`")),
        ("control_character", b"\x1b[1mbold\n", r"`\x1b[1mbold\n`", "\x1b[1mbold\n", 0, ""),
    ]
    failures = 0
    for name, expected, row, console, status, stdout in cases:
        root = WORK / name
        tree(root, expected, row, console)
        done = subprocess.run([sys.executable, str(CHECKER), str(root)], capture_output=True,
                              check=False)
        problems = []
        if done.returncode != status:
            problems.append(f"exit status {done.returncode}, not {status}")
        if done.stdout != stdout.encode():
            problems.append(f"standard output {done.stdout!r}, not {stdout.encode()!r}")
        if done.stderr:
            problems.append(f"standard error {done.stderr!r}, not empty")
        print(f"{'FAIL' if problems else 'ok  '} {name}")
        for problem in problems:
            print(f"     {problem}")
        failures += bool(problems)

    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
