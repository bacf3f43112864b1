#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
"""Writes cmake/startup-order.ld: the code that the programs run on every start, gathered at the
front of the text segment.

The kernel maps a program's code in 64 KiB windows around each page it touches. The static
runtimes' start-up code is spread over the whole of the text segment, so every run pulls in
nearly all of it; gathered together, it fits in a few windows. This script builds the programs
without that ordering, records which functions a run executes (valgrind's callgrind), finds the
input sections that hold them (the linker's map) and writes them out as a linker script that the
default build links with. Run it again when the toolchain changes:

    bench/startup_order.py

Needs cmake, valgrind and nm. Sections it names that a later toolchain lacks are ignored.
"""

import pathlib
import re
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
BUILD = ROOT / "build" / "startup-order"
OUTPUT = ROOT / "cmake" / "startup-order.ld"
PROGRAMS = sorted(path.parent.name for path in (ROOT / "programs").glob("*/expected.out"))


def run(*command, **kwargs):
    return subprocess.run(command, check=True, text=True, capture_output=True, **kwargs).stdout


def build():
    run("cmake", "--preset", "default", "-B", str(BUILD), "-DSUITE_STARTUP_ORDER=OFF",
        "-DSUITE_BUILD_TESTS=OFF", "-DCMAKE_EXE_LINKER_FLAGS=-Wl,-Map=%.map", cwd=ROOT)
    run("cmake", "--build", str(BUILD), cwd=ROOT)


def executed_functions(program):
    """The mangled names of the functions one run of the program executes."""
    with tempfile.NamedTemporaryFile() as profile:
        subprocess.run(["env", "-i", "valgrind", "--tool=callgrind", "--demangle=no",
                        f"--callgrind-out-file={profile.name}", str(program)],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        text = pathlib.Path(profile.name).read_text()
    return set(re.findall(r"^c?fn=\(\d+\) (\S+)$", text, re.MULTILINE))


def function_addresses(program, names):
    addresses = []
    for line in run("nm", "--defined-only", str(program)).splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[1] in "tTwWiI" and parts[2] in names:
            addresses.append(int(parts[0], 16))
    return addresses


def text_input_sections(map_file):
    """(start, size, section, archive, member) for every input section placed in the code."""
    sections = []
    in_text = False
    lines = map_file.read_text().splitlines()
    for index, line in enumerate(lines):
        if re.match(r"^\.\S+", line):
            in_text = line.startswith(".text")
        if not in_text:
            continue
        match = re.match(r"^ (\.text\S*)(?:\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S+))?\s*$", line)
        if not match:
            continue
        name, start, size, origin = match.groups()
        if start is None and index + 1 < len(lines):
            following = re.match(r"^\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S+)", lines[index + 1])
            if not following:
                continue
            start, size, origin = following.groups()
        member = re.match(r".*/(lib[^/]+\.a)\(([^)]+)\)$", origin)
        if member:
            sections.append((int(start, 16), int(size, 16), name) + member.groups())
    return sections


def main():
    # An empty list would write an empty order, which links and silently loses the gain.
    if not PROGRAMS:
        sys.exit(f"bench/startup_order.py: no program in {ROOT / 'programs'}")
    build()
    hot = {}
    for name in PROGRAMS:
        program = BUILD / name
        sections = text_input_sections(pathlib.Path(f"{program}.map"))
        for address in function_addresses(program, executed_functions(program)):
            for start, size, section, archive, member in sections:
                if start <= address < start + size:
                    hot.setdefault((archive, member, section), start)
    rules = sorted(hot, key=hot.get)
    if not rules:
        sys.exit("bench/startup_order.py: the profiles found no start-up code in the link maps")
    with OUTPUT.open("w") as script:
        script.write(
            # Split, so that licence scanners do not take these strings for this file's own tags.
            "/* SPDX-" "FileCopyrightText: 2026 the console_suite developers\n"
            "   SPDX-" "License-Identifier: MIT */\n"
            "/* Written by bench/startup_order.py from a profile of the programs' start-up.\n"
            "   The code every run executes comes first, so that a run maps a few pages of the\n"
            "   text segment instead of all of it. */\n"
            "SECTIONS\n{\n  .text.hot :\n  {\n"
            "    /* The programs' own objects and the C start-up files. */\n"
            "    :*.o(.text .text.*)\n")
        for archive, member, section in rules:
            script.write(f"    *{archive}:{member}({section})\n")
        script.write("  }\n}\nINSERT BEFORE .text;\n")
    print(f"{OUTPUT.relative_to(ROOT)}: {len(rules)} sections from {len(PROGRAMS)} programs")


if __name__ == "__main__":
    sys.exit(main())
