#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
"""Runs a link with the linker's trace on and records the runtime files that went into it.

    link_inputs.py RECORD BUILD_TREE -- COMPILER ARGS...

CMake runs it as the programs' linker launcher. GNU ld traced twice, and lld (ld.lld, wasm-ld)
traced once, print every object they load, and every archive member as "(archive)member" or
"archive(member)". RECORD gets, as JSON, each object and each archive that gave at least one member,
with the members it gave, but for the suite's own: the objects CMake compiled in BUILD_TREE (in a
CMakeFiles/<target>.dir folder) and the archives it made of them (lib<target>.a beside a
CMakeFiles/<target>.dir). Anything else is the toolchain's or a user's, wherever it lies, and is
recorded. An archive the linker opened but took nothing from, and a linker script, are not recorded.
Whatever else the link writes to standard output is passed on. Paths are bytes, as the file system
gives them (JSON's \\udcNN for a byte that is no UTF-8).
"""

import json
import os
import re
import subprocess
import sys

# "(archive)member" from GNU ld, "archive(member)" from lld.
MEMBER = re.compile(
    r"^\((?P<gnu>.+)\)(?P<gnu_member>[^()]+)$|" r"^(?P<lld>.+)\((?P<lld_member>[^()]+)\)$"
)


def holds_code_itself(path):
    """False for an archive, which counts only through its members, and for a linker script (a
    text file, as glibc's libm.a is)."""
    with open(path, "rb") as stream:
        head = stream.read(512)
    if head.startswith(b"!<arch>"):
        return False
    return not all(byte in b"\t\n\r" or 32 <= byte < 127 for byte in head)


def own(path, build_tree):
    """Whether path is an object or archive this build made of the suite's sources."""
    if os.path.commonpath([path, build_tree]) != build_tree:
        return False
    folder, name = os.path.split(path)
    if any(
        part.endswith(".dir") and parent == "CMakeFiles"
        for parent, part in zip(path.split(os.sep), path.split(os.sep)[1:])
    ):
        return True
    target = re.fullmatch(r"lib(.+)\.a", name)
    return bool(target) and os.path.isdir(
        os.path.join(folder, "CMakeFiles", target.group(1) + ".dir")
    )


def main(argv):
    if len(argv) < 5 or argv[3] != "--":
        sys.stderr.write("usage: link_inputs.py RECORD BUILD_TREE -- COMPILER ARGS\n")
        return 1
    record = argv[1]
    build_tree = os.path.realpath(argv[2])
    command = argv[4:]
    # Twice for GNU ld, which lists archive members only then; lld takes the repetition too.
    link = subprocess.run(
        command + ["-Wl,--trace", "-Wl,--trace"], stdout=subprocess.PIPE, check=False
    )
    if link.returncode != 0:
        sys.stdout.buffer.write(link.stdout)
        return link.returncode

    found = {}
    passed_on = []
    for raw in link.stdout.splitlines(keepends=True):
        line = raw.decode(errors="surrogateescape").rstrip("\r\n")
        match = MEMBER.match(line)
        name = (match.group("gnu") or match.group("lld")) if match else line
        path = os.path.normpath(os.path.join(os.getcwd(), name)) if name else ""
        if not path or not os.path.isfile(path):
            passed_on.append(raw)
            continue
        if own(os.path.realpath(path), build_tree):
            continue
        if match:
            found.setdefault(path, set()).add(
                match.group("gnu_member") or match.group("lld_member")
            )
        elif holds_code_itself(path):
            found.setdefault(path, set())
    sys.stdout.buffer.write(b"".join(passed_on))

    os.makedirs(os.path.dirname(os.path.abspath(record)), exist_ok=True)
    with open(record + ".tmp", "w", encoding="ascii") as stream:
        json.dump(
            {path: sorted(members) for path, members in sorted(found.items())}, stream, indent=1
        )
        stream.write("\n")
    os.replace(record + ".tmp", record)
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except KeyboardInterrupt:
        # The build's Ctrl-C: make reports the interrupted link itself.
        sys.exit(130)
