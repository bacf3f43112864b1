# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
"""What a folder holds, for the CMake runners that need more than their own scripts can see.
CMake's file(GLOB) reads the "[", "*" and "?" of the folder's own path as a pattern; this takes
the path as it is. It needs only the standard library: `python3 -S` runs it without site's
imports, which take most of Python's start.

    list_folder.py names FOLDER ENDING
        the names in FOLDER itself that end in ENDING, one a line, in name order
    list_folder.py tree FOLDER
        every file, folder and link under FOLDER, one a line in name order, with what shows a
        change: "<path>/ <mtime>", "<path> <size> <mtime> <sha256>", "<path> -> <target>
        <mtime>"; a name with a character a line cannot show is written as Python quotes it
"""

import hashlib
import os
import sys


def shown(path):
    return path if path.isprintable() else ascii(path)


def tree(folder):
    lines = []
    for top, folders, files in os.walk(folder):
        for name in folders + files:
            path = os.path.join(top, name)
            relative = shown(os.path.relpath(path, folder))
            status = os.lstat(path)
            time = int(status.st_mtime)
            if os.path.islink(path):
                lines.append(f"{relative} -> {shown(os.readlink(path))} {time}")
            elif os.path.isdir(path):
                lines.append(f"{relative}/ {time}")
            else:
                with open(path, "rb") as file:
                    digest = hashlib.sha256(file.read()).hexdigest()
                lines.append(f"{relative} {status.st_size} {time} {digest}")
    return sorted(lines)


def main(argv):
    if len(argv) == 4 and argv[1] == "names":
        lines = sorted(name for name in os.listdir(argv[2]) if name.endswith(argv[3]))
    elif len(argv) == 3 and argv[1] == "tree":
        lines = tree(argv[2])
    else:
        sys.exit("usage: list_folder.py names FOLDER ENDING | tree FOLDER")
    sys.stdout.write("".join(f"{line}\n" for line in lines))


if __name__ == "__main__":
    main(sys.argv)
