#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
"""Checks that the start-up order still takes the code it names.

    startup_order_case.py ORDER MAP...

ORDER is the linker script (cmake/startup-order.ld), each MAP the linker map of one program
linked with it. Every input-section rule of the script's output section .text.hot must place at
least one section in some program: a rule that places none names an archive member or a section
the toolchain no longer has, and its code is then laid out anywhere, which the programs' tests
cannot see but every start pays for. And every static constructor that an archive brings
(.text.startup, run before main on every start) must be in .text.hot: one outside it is start-up
code the order does not name, such as a new toolchain's. Fails, naming what is wrong.
"""

import re
import sys

# Run from the source tree: no bytecode cache is written into it.
sys.dont_write_bytecode = True
import harness  # noqa: E402


class Unreadable(Exception):
    """A script or map that is not what the test reads."""


# A rule of the script: an input-section description, such as *libc.a:libc-start.o(.text).
RULE = re.compile(r"^\s*(\S*\([^()]*\))\s*$")


def rules(order):
    """The rules of .text.hot, in their order, with runs of white space as one space."""
    with open(order, encoding="utf-8") as stream:
        text = re.sub(r"/\*.*?\*/", "", stream.read(), flags=re.S)
    found = re.search(r"\.text\.hot\s*:\s*\{(.*?)\}", text, re.S)
    if not found:
        raise Unreadable(f"{order}: no output section .text.hot")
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
        raise Unreadable(
            f"{linker_map}: no output section .text.hot: the program was linked without "
            "the order"
        )
    return taking


def constructors_outside(linker_map):
    """The archive members whose static constructors this program's link placed outside
    .text.hot."""
    members, output, name, memory_map = [], None, None, False
    with open(linker_map, encoding="utf-8", errors="replace") as stream:
        for line in stream:
            # Before it, the sections the link discarded.
            memory_map = memory_map or line.startswith("Linker script and memory map")
            if not memory_map:
                continue
            if line[:1] not in " \n":
                output = line.split()[0]
                continue
            fields = line.split()
            # A long input section name has its address, size and origin on the next line.
            if len(fields) == 1 and fields[0].startswith("."):
                name = fields[0]
                continue
            if fields and fields[0].startswith("."):
                name, fields = fields[0], fields[1:]
            if name and len(fields) == 3 and fields[0].startswith("0x"):
                member = re.match(r".*/(lib[^/]+\.a\([^)]+\))$", fields[2])
                if (
                    member
                    and re.match(r"\.text\.startup(\.|$)", name)
                    and int(fields[1], 16)
                    and output != ".text.hot"
                ):
                    members.append(member.group(1))
            name = None
    return members


class StartupOrder(harness.TestCase):
    def test_order_takes_the_start_up_code(self):
        if len(sys.argv) < 3:
            self.fail("usage: startup_order_case.py ORDER MAP...")
        order, maps = sys.argv[1], sys.argv[2:]
        try:
            wanted = rules(order)
            taken = set().union(*(placed(linker_map) for linker_map in maps))
            outside = {linker_map: constructors_outside(linker_map) for linker_map in maps}
        except Unreadable as error:
            self.fail(str(error))
        except OSError as error:
            self.fail(f"{error.filename}: {error.strerror}")
        faults = []
        stale = [rule for rule in wanted if rule not in taken]
        if stale:
            faults.append(
                f"{order}: {len(stale)} of its {len(wanted)} rules place nothing in any program "
                f"({shown(stale)}): after a change of the toolchain, run bench/startup_order.py "
                "again"
            )
        members = sorted(set().union(*outside.values()))
        if members:
            faults.append(
                f"{order} does not name the static constructors of {shown(members)}, which lie "
                f"outside .text.hot in {shown([name for name, found in outside.items() if found])}"
                ": run bench/startup_order.py again"
            )
        if faults:
            self.fail("\n".join(faults))


def shown(names):
    """The first three names, and an ellipsis for any more."""
    return ", ".join(names[:3]) + (", ..." if len(names) > 3 else "")


if __name__ == "__main__":
    harness.main()
