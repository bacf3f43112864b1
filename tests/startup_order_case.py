#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
"""Checks that the start-up order still takes the code it names.

    startup_order_case.py ORDER MAP...

ORDER is the linker script (cmake/startup-order.ld), each MAP the linker map of one program
linked with it. Every input-section rule of the script's output section .text.hot must place at
least one section in some program: a rule that places none names an archive member or a section
the toolchain no longer has, and its code is then laid out anywhere, which the programs' tests
cannot see but every start pays for. Prints the rules that place nothing and exits 1.
"""

import re
import sys

# A rule of the script: an input-section description, such as *libc.a:libc-start.o(.text).
RULE = re.compile(r"^\s*(\S*\([^()]*\))\s*$")


def rules(order):
    """The rules of .text.hot, in their order, with runs of white space as one space."""
    with open(order, encoding="utf-8") as stream:
        text = re.sub(r"/\*.*?\*/", "", stream.read(), flags=re.S)
    found = re.search(r"\.text\.hot\s*:\s*\{(.*?)\}", text, re.S)
    if not found:
        sys.exit(f"{order}: no output section .text.hot")
    return [" ".join(line.split()) for line in found.group(1).splitlines() if RULE.match(line)]


def placed(linker_map):
    """The rules of .text.hot that placed a section in this program's link."""
    taking, current, rule_lines = set(), None, False
    with open(linker_map, encoding="utf-8", errors="replace") as stream:
        for line in stream:
            if line.startswith(".text.hot"):
                rule_lines = True
                continue
            if not rule_lines:
                continue
            if line.strip() and not line[0].isspace():
                break
            if line.startswith(" .") and current:
                taking.add(current)
            elif RULE.match(line) and "0x" not in line:
                current = " ".join(line.split())
    if not rule_lines:
        sys.exit(
            f"{linker_map}: no output section .text.hot: the program was linked without "
            "the order"
        )
    return taking


def main(argv):
    if len(argv) < 3:
        sys.exit("usage: startup_order_case.py ORDER MAP...")
    wanted = rules(argv[1])
    taken = set().union(*(placed(linker_map) for linker_map in argv[2:]))
    stale = [rule for rule in wanted if rule not in taken]
    if stale:
        shown = ", ".join(stale[:3]) + (", ..." if len(stale) > 3 else "")
        print(
            f"{argv[1]}: {len(stale)} of its {len(wanted)} rules place nothing in any program "
            f"({shown}): after a change of the toolchain, run bench/startup_order.py again"
        )
        return 1
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except OSError as error:
        sys.exit(f"{error.filename}: {error.strerror}")
