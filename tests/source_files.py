# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
"""Runs a checker of the sources' form on every file of one kind, found when it runs: a file added
since the configure is checked too, and the source folder's path is taken as it is, where
CMake's file(GLOB) would read its "[", "*" and "?" as a pattern.

    source_files.py SOURCE KIND COMMAND [ARGUMENT...]

runs COMMAND with its ARGUMENTs and then the files of KIND under SOURCE, in name order, and
exits with its status. KIND is one of:
    cpp     the C++ and C sources of programs/, support/ and bench/
    cmake   the CMake files, but for a build tree's in the source folder
    python  the Python scripts of .ci/, tools/, tools/provenance/, tests/ and bench/
    shell   each file of .ci/, tools/ and bench/ whose first line runs a shell
"""

import os
import re
import sys

SHELL = re.compile(rb"#!.*[/ ](ba)?sh")


def under(source, folder, endings):
    """The files below source/folder whose names end in one of endings."""
    found = []
    for top, _, files in os.walk(os.path.join(source, folder)):
        found += [os.path.join(top, name) for name in files if name.endswith(endings)]
    return found


def inside(source, folders, test):
    """The files directly in each of source's folders for which test(path) holds."""
    found = []
    for folder in folders:
        path = os.path.join(source, folder)
        for name in os.listdir(path):
            file = os.path.join(path, name)
            if os.path.isfile(file) and test(file):
                found.append(file)
    return found


def runs_a_shell(path):
    with open(path, "rb") as file:
        return SHELL.fullmatch(file.readline().rstrip(b"\n")) is not None


def files(source, kind):
    if kind == "cpp":
        return (
            under(source, "programs", ".cpp")
            + under(source, "support", (".cpp", ".hpp"))
            + under(source, "bench", ".c")
        )
    if kind == "cmake":
        # Not the whole tree from its top: that would reach every build tree in the source folder.
        return (
            under(source, "cmake", ".cmake")
            + under(source, "tests", ".cmake")
            + [
                os.path.join(source, folder, "CMakeLists.txt")
                for folder in ("", "support", "man", "tests")
            ]
        )
    if kind == "python":
        return inside(
            source,
            [".ci", "tools", "tools/provenance", "tests", "bench"],
            lambda path: path.endswith(".py"),
        ) + [os.path.join(source, ".cmake-format.py")]
    if kind == "shell":
        return inside(source, [".ci", "tools", "bench"], runs_a_shell)
    return None


def main(argv):
    found = files(argv[1], argv[2]) if len(argv) > 3 else None
    if found is None:
        sys.exit("usage: source_files.py SOURCE cpp|cmake|python|shell COMMAND [ARGUMENT...]")
    command = argv[3:] + sorted(set(found))
    sys.stdout.flush()
    os.execvp(command[0], command)


if __name__ == "__main__":
    main(sys.argv)
