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

A member is recorded by its name, or, where the archive holds more than one member of that name
(libmingwex.a's two strtof.o), as [name, N]: the Nth of them in the archive's order. The trace
names only "archive(name)"; which one was taken is found from the symbols it gave. Each symbol
the archive's symbol table lists for those members is traced (-y) in a second link, whose
"archive(name): definition of SYMBOL" names the one member of that name that defines SYMBOL, where
only one does. [name, 0] is a name whose member that link does not tell: any of them.
"""

import json
import os
import re
import subprocess
import sys

# "archive(member): definition of symbol", from -y: lld and wasm-ld on standard output, GNU ld on
# standard error after its own name and ": ".
DEFINITION = re.compile(r"^(?P<archive>.+)\((?P<member>[^()]+)\): definition of (?P<symbol>.+)$")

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


def archive_index(path):
    """The members of an ar archive in its order, as (name, header offset), and its symbol table
    as (symbol, header offset) in its order; None for what is no ar archive."""
    with open(path, "rb") as stream:
        data = stream.read()
    if not data.startswith(b"!<arch>\n"):
        return None
    members, symbols, names, offset = [], [], b"", 8
    while offset + 60 <= len(data):
        header = data[offset : offset + 60]
        name, size = header[:16].decode("ascii", "replace").rstrip(), int(header[48:58])
        body = data[offset + 60 : offset + 60 + size]
        if name in ("/", "/SYM64/"):
            width = 4 if name == "/" else 8
            count = int.from_bytes(body[:width], "big")
            starts = [
                int.from_bytes(body[width * (i + 1) : width * (i + 2)], "big") for i in range(count)
            ]
            strings = body[width * (count + 1) :].split(b"\0")[:count]
            symbols += [(s.decode("utf-8", "surrogateescape"), o) for s, o in zip(strings, starts)]
        elif name == "//":
            names = body
        else:
            if name.startswith("/") and name[1:].isdigit():
                start = int(name[1:])
                name = names[start : names.index(b"/\n", start)].decode("utf-8", "surrogateescape")
            elif name.startswith("#1/"):
                name = body[: int(name[3:])].rstrip(b"\0").decode("utf-8", "surrogateescape")
            members.append((name.removesuffix("/"), offset))
        offset += 60 + size + size % 2
    return members, symbols


def occurrences(found, command):
    """found's members that name several of their archive's, as [name, N]: a second link traces
    the symbols those members define, and one that only one of them defines names it."""
    # (archive, name) -> {symbol: the numbers N of those of that name that define it}.
    several = {}
    for path, members in found.items():
        index = archive_index(path) if members else None
        if not index:
            continue
        held, symbols = index
        numbered = {}
        for name, offset in held:
            numbered.setdefault(name, {})[offset] = len(numbered.get(name, {})) + 1
        for name in members:
            if len(numbered.get(name, {})) > 1:
                defining = several.setdefault((path, name), {})
                for symbol, offset in symbols:
                    if offset in numbered[name]:
                        defining.setdefault(symbol, set()).add(numbered[name][offset])
    if not several:
        return found
    traced = sorted({symbol for defining in several.values() for symbol in defining})
    link = subprocess.run(
        command + [f"-Wl,-y,{symbol}" for symbol in traced], capture_output=True, check=False
    )
    taken = {key: set() for key in several}
    lines = (link.stdout + link.stderr).splitlines() if link.returncode == 0 else []
    for raw in lines:
        match = DEFINITION.match(raw.decode(errors="surrogateescape").rstrip("\r\n"))
        if not match:
            continue
        # The archive as the linker named it, after GNU ld's own name where it leads.
        named = match.group("archive").split(": ")
        paths = [": ".join(named[start:]) for start in range(len(named))]
        path = next((p for p in paths if os.path.isfile(os.path.join(os.getcwd(), p))), "")
        path = os.path.realpath(os.path.join(os.getcwd(), path))
        for (archive, name), defining in several.items():
            numbers = defining.get(match.group("symbol"), set())
            if name == match.group("member") and os.path.realpath(archive) == path:
                if len(numbers) == 1:
                    taken[archive, name] |= numbers
    recorded = {}
    for path, members in found.items():
        recorded[path] = set()
        for name in members:
            if (path, name) not in several:
                recorded[path].add(name)
            else:
                recorded[path] |= {(name, number) for number in taken[path, name] or {0}}
    return recorded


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
    found = occurrences(found, command)

    os.makedirs(os.path.dirname(os.path.abspath(record)), exist_ok=True)
    with open(record + ".tmp", "w", encoding="ascii") as stream:
        json.dump(
            {
                path: sorted(members, key=lambda m: (m, 0) if isinstance(m, str) else m)
                for path, members in sorted(found.items())
            },
            stream,
            indent=1,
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
