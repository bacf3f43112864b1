#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
"""Writes cmake/startup-order.ld: the code that the programs run on every start, gathered at the
front of the text segment.

The kernel maps a program's code in 64 KiB windows around each page it touches. The static
runtimes' start-up code is spread over the whole of the text segment, so every run pulls in
nearly all of it; gathered together, it fits in a few windows. This script builds the programs
without that ordering, steps through runs of each one instruction by instruction (ptrace), finds
the input sections that hold the instructions executed (the linker's map) and writes them out as
a linker script that the default build links with. Run it again when the toolchain changes:

    bench/startup_order.py

Needs cmake, and x86-64 Linux that lets a process trace its child. Sections it names that a later
toolchain lacks are ignored.

The runs are real ones, not a simulator's: a simulator shows the C library another CPU, so that
it picks other string functions than a real run does, and no vDSO, whose set-up a real run
executes. The C library is also told to pick the string functions of lesser x86-64 machines, so
that those find theirs in the order too; only a CPU with AVX-512 shows all of them.
"""

import concurrent.futures
import ctypes
import os
import pathlib
import re
import signal
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
BUILD = ROOT / "build" / "startup-order"
OUTPUT = ROOT / "cmake" / "startup-order.ld"
PROGRAMS = sorted(path.parent.name for path in (ROOT / "programs").glob("*/expected.out"))
# The environments of the runs: this machine as it is, then, by the C library's tunables, as
# x86-64 machines with less: AVX-512 used at 256 bits (as on Intel's), no AVX-512, no AVX at all.
ENVIRONMENTS = [{}] + [
    {"GLIBC_TUNABLES": f"glibc.cpu.hwcaps={caps}"}
    for caps in (
        "Prefer_No_AVX512",
        "-AVX512F,-AVX512VL",
        "-AVX512F,-AVX512VL,-AVX2,-AVX,-BMI1,-BMI2,-FMA,-MOVBE",
    )
]

PTRACE_TRACEME, PTRACE_PEEKUSER, PTRACE_SINGLESTEP = 0, 3, 9
RIP = 16 * 8  # offsetof(struct user_regs_struct, rip) on x86-64
libc = ctypes.CDLL(None, use_errno=True)
libc.ptrace.restype = ctypes.c_long
libc.ptrace.argtypes = [ctypes.c_long, ctypes.c_long, ctypes.c_void_p, ctypes.c_void_p]


def run(*command, **kwargs):
    return subprocess.run(command, check=True, text=True, capture_output=True, **kwargs).stdout


def build():
    run(
        "cmake",
        "--preset",
        "default",
        "-B",
        str(BUILD),
        "-DSUITE_STARTUP_ORDER=OFF",
        "-DSUITE_BUILD_TESTS=OFF",
        "-DSUITE_RUNTIME_NOTICES=OFF",
        "-DCMAKE_EXE_LINKER_FLAGS=-Wl,-Map=%.map",
        cwd=ROOT,
    )
    run("cmake", "--build", str(BUILD), cwd=ROOT)


def executed_addresses(program, environment):
    """The address of every instruction that one run of the program executes."""
    pid = os.fork()
    if pid == 0:
        try:
            null = os.open(os.devnull, os.O_WRONLY)
            os.dup2(null, 1)
            os.dup2(null, 2)
            if libc.ptrace(PTRACE_TRACEME, 0, None, None) == 0:
                os.execve(program, [str(program)], environment)
        finally:
            os._exit(127)
    addresses = set()
    _, status = os.waitpid(pid, 0)  # stopped at the start of the program
    while os.WIFSTOPPED(status) and os.WSTOPSIG(status) == signal.SIGTRAP:
        addresses.add(libc.ptrace(PTRACE_PEEKUSER, pid, RIP, None) & 0xFFFFFFFFFFFFFFFF)
        libc.ptrace(PTRACE_SINGLESTEP, pid, None, None)
        _, status = os.waitpid(pid, 0)
    if os.WIFSTOPPED(status):
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
    # A run that fails or is stopped by anything else is not the run a user gets.
    if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
        sys.exit(
            f"bench/startup_order.py: {program} {environment} did not run to success "
            f"(wait status {status:#x})"
        )
    return addresses


def input_sections(map_file):
    """(start, size, section, archive, member) for every input section from an archive, sorted."""
    sections = []
    lines = map_file.read_text().splitlines()
    for index, line in enumerate(lines):
        match = re.match(r"^ ([^\s*]\S*)(?:\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S+))?\s*$", line)
        if not match:
            continue
        name, start, size, origin = match.groups()
        if start is None and index + 1 < len(lines):
            following = re.match(r"^\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S+)", lines[index + 1])
            if not following:
                continue
            start, size, origin = following.groups()
        member = re.match(r".*/(lib[^/]+\.a)\(([^)]+)\)$", origin or "")
        if member and int(size, 16) > 0:
            sections.append((int(start, 16), int(size, 16), name) + member.groups())
    return sorted(sections)


def profile(name):
    """For each code section of the archives that a run of the program executes, the first of
    ENVIRONMENTS whose run executes it and its address."""
    program = BUILD / name
    sections = input_sections(pathlib.Path(f"{program}.map"))
    hot = {}
    for rank, environment in enumerate(ENVIRONMENTS):
        index = 0
        for address in sorted(executed_addresses(program, environment)):
            while index < len(sections) and sections[index][0] + sections[index][1] <= address:
                index += 1
            if index == len(sections):
                break
            start, _, section, archive, member = sections[index]
            # Only code sections can join the text; .init, .fini and the like keep their places.
            if start <= address and re.match(r"\.text(\.|$)", section):
                hot.setdefault((archive, member, section), (rank, start))
    return hot


def main():
    # An empty list would write an empty order, which links and silently loses the gain.
    if not PROGRAMS:
        sys.exit(f"bench/startup_order.py: no program in {ROOT / 'programs'}")
    if "avx512vl" not in pathlib.Path("/proc/cpuinfo").read_text().split():
        print(
            "bench/startup_order.py: this CPU has no AVX-512: the order lacks the C library's "
            "variants for it",
            file=sys.stderr,
        )
    build()
    hot = {}
    # Each program is traced by a process of its own: a step costs a round trip to the kernel.
    with concurrent.futures.ProcessPoolExecutor() as pool:
        for sections in pool.map(profile, PROGRAMS):
            for key, place in sections.items():
                hot[key] = min(place, hot.get(key, place))
    # What this machine runs first, then what only the lesser ones do, each in link order.
    rules = sorted(hot, key=hot.get)
    if not rules:
        sys.exit("bench/startup_order.py: the profiles found no start-up code in the link maps")
    with OUTPUT.open("w") as script:
        script.write(
            # Split, so that licence scanners do not take these strings for this file's own tags.
            "/* SPDX-"
            "FileCopyrightText: 2026 the console_suite developers\n"
            "   SPDX-"
            "License-Identifier: MIT */\n"
            "/* Written by bench/startup_order.py from a profile of the programs' start-up.\n"
            "   The code every run executes comes first, so that a run maps a few pages of the\n"
            "   text segment instead of all of it. */\n"
            "SECTIONS\n{\n  .text.hot :\n  {\n"
            "    /* The programs' own objects and the C start-up files. */\n"
            "    :*.o(.text .text.*)\n"
        )
        for archive, member, section in rules:
            script.write(f"    *{archive}:{member}({section})\n")
        script.write("  }\n}\nINSERT BEFORE .text;\n")
    print(f"{OUTPUT.relative_to(ROOT)}: {len(rules)} sections from {len(PROGRAMS)} programs")


if __name__ == "__main__":
    sys.exit(main())
