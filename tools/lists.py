#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
"""The one reader, for scripts, of the lists in cmake/: targets.txt and compilers.txt.

    tools/lists.py targets      each target:   target toolchain runner format order machine abi
                                               rpm compiler debian packages...
    tools/lists.py compilers    each compiler: compiler standards clang-tidy packages...

prints each line of the list without its comments, its fields separated by single spaces. A
line with too few fields, or a field that is not one the list allows, fails with the file, the
line and what is wrong. Python programs import rows() instead. CMake reads the lists itself
(cmake/toolchains/target.cmake).
"""

import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
# Each list: its file, its fields before the packages, and a pattern for each field.
LISTS = {
    "targets": (
        "cmake/targets.txt",
        [
            ("target", r"[a-z0-9_]+(-[a-z0-9_]+)+"),
            ("toolchain", r"-|[a-z0-9]+"),
            ("runner", r"-|[A-Za-z0-9_.+-]+"),
            ("format", r"ELF32|ELF64|PE32|PE32\+|wasm"),
            ("order", r"little|big"),
            ("machine", r"-|[0-9]+|[a-z0-9-]+"),
            ("abi", r"-|[A-Za-z0-9_.,-]+"),
            ("rpm", r"-|[a-z0-9_]+"),
            ("compiler", r"-|[A-Za-z0-9_.+/-]+(,[A-Za-z0-9_.+/=-]+)*"),
            ("debian", r"-|[a-z0-9]+"),
        ],
    ),
    "compilers": (
        "cmake/compilers.txt",
        [
            ("compiler", r"[A-Za-z0-9_.+-]+"),
            ("standards", r"[0-9]+(,[0-9]+)*"),
            ("clang-tidy", r"-|[A-Za-z0-9_.+-]+"),
        ],
    ),
}


class ListError(ValueError):
    """A line of a list that is not as the list's comment says."""


def rows(name, root=ROOT, allow_empty=False):
    """The list's rows: {field: value, ..., "packages": [...]}, in the file's order; a list
    without any fails unless allow_empty."""
    path, fields = LISTS[name]
    found, names = [], set()
    for number, line in enumerate((root / path).read_text(encoding="utf-8").splitlines(), 1):
        values = line.split("#", 1)[0].split()
        if not values:
            continue
        where = f"{path}:{number}"
        if len(values) <= len(fields):
            raise ListError(
                f"{where}: {len(values)} fields, not the {len(fields)} of "
                f"{', '.join(field for field, _ in fields)} and the packages"
            )
        row = {}
        for (field, pattern), value in zip(fields, values):
            if not re.fullmatch(pattern, value):
                raise ListError(f"{where}: '{value}' is not a {field}")
            row[field] = value
        if values[0] in names:
            raise ListError(f"{where}: {values[0]} is listed twice")
        names.add(values[0])
        row["packages"] = values[len(fields) :]
        found.append(row)
    if not found and not allow_empty:
        raise ListError(f"{path}: lists nothing")
    return found


def main(argv):
    if len(argv) != 2 or argv[1] not in LISTS:
        sys.stderr.write(f"usage: tools/lists.py {'|'.join(LISTS)}\n")
        return 2
    try:
        listed = rows(argv[1])
    except (OSError, UnicodeDecodeError, ListError) as error:
        sys.stderr.write(f"tools/lists.py: {error}\n")
        return 1
    fields = [field for field, _ in LISTS[argv[1]][1]]
    for row in listed:
        print(" ".join([row[field] for field in fields] + row["packages"]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
