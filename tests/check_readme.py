#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
"""Checks that the README says what the source tree holds.

    check_readme.py SOURCE_DIR

The README repeats, for its readers, the programs (their folders under programs/) and the targets
(cmake/targets.txt): the table of what each program writes, the shell session that shows it, and
the table of targets. Each must match row for row. Counts of programs or targets said in prose, here
or in the project's description and changelog, must match too. Every difference is printed, one a
line, naming the program, the target or the phrase; the exit status is 1 if there is any.
"""

import re
import sys
from pathlib import Path

NUMBERS = ("zero one two three four five six seven eight nine ten eleven twelve thirteen fourteen "
           "fifteen sixteen seventeen eighteen nineteen twenty").split()


def programs(root):
    """Each program's name and expected output (bytes, which need not be UTF-8), by folder."""
    return {
        folder.name: (folder / "expected.out").read_bytes()
        for folder in sorted((root / "programs").iterdir()) if folder.is_dir()
    }


def targets(root):
    """Each target's fields, as cmake/targets.txt lists them."""
    rows = {}
    for line in (root / "cmake/targets.txt").read_text().splitlines():
        if line.strip() and not line.lstrip().startswith("#"):
            fields = line.split()
            rows[fields[0]] = fields
    return rows


def section(readme, heading):
    """The text under a "## heading", up to the next heading of that level."""
    match = re.search(rf"^## {re.escape(heading)}\n(.*?)(?=^## |\Z)", readme, re.M | re.S)
    return match.group(1) if match else ""


def table_rows(text):
    """The cells of each row of the first Markdown table in text, header and rule left out."""
    rows = []
    for line in text.splitlines():
        if line.startswith("|"):
            rows.append([cell.strip() for cell in line.strip().strip("|").split("|")])
        elif rows:
            break
    return rows[2:]


def shown_bytes(data):
    """A program's output as the README's table shows it: C escapes in code, or "nothing". A byte
    that is no part of a UTF-8 character, or a control character, cannot be shown as itself and is
    written \\xNN."""
    if data == b"":
        return "nothing"
    named = {"\\": "\\\\", "\t": "\\t", "\n": "\\n"}
    shown = ""
    for char in data.decode("utf-8", "surrogateescape"):
        if char in named:
            shown += named[char]
        elif "\udc80" <= char <= "\udcff":
            shown += f"\\x{ord(char) - 0xdc00:02x}"
        elif ord(char) < 0x20 or ord(char) == 0x7f:
            shown += f"\\x{ord(char):02x}"
        else:
            shown += char
    return "`" + shown + "`"


def said(value):
    """What a row says after its name, its cells as the README holds them: no escapes of Python's
    own."""
    return "'" + (" | ".join(value) if isinstance(value, tuple) else value) + "'"


def compare(kind, wanted, found, problems):
    """Rows keyed by name: one missing, one too many, or one that says otherwise."""
    for name in sorted(wanted.keys() - found.keys()):
        problems.append(f"README: the {kind} table has no row for {name}")
    for name in sorted(found.keys() - wanted.keys()):
        problems.append(f"README: the {kind} table has a row for {name}, which does not exist")
    for name in sorted(wanted.keys() & found.keys()):
        if wanted[name] != found[name]:
            problems.append(f"README: the {kind} table's row for {name} says {said(found[name])}; "
                            f"it should say {said(wanted[name])}")


def check_program_table(readme, outputs, problems):
    rows = table_rows(section(readme, "What each program writes").split("Byte by byte:", 1)[-1])
    found = {row[0].strip("`"): row[1] for row in rows if len(row) >= 2}
    compare("program", {name: shown_bytes(text) for name, text in outputs.items()}, found, problems)


def check_session(readme, outputs, problems):
    """The console example: each program's prompt line followed by exactly its output, where a
    byte that is no part of a UTF-8 character shows as a terminal shows it, U+FFFD."""
    outputs = {name: data.decode("utf-8", "replace") for name, data in outputs.items()}
    block = re.search(r"```console\n(.*?)```", section(readme, "What each program writes"), re.S)
    if not block:
        problems.append("README: 'What each program writes' has no console example")
        return
    text, shown = block.group(1), []
    while text.startswith("$ "):
        name, _, text = text[2:].partition("\n")
        if name not in outputs:
            problems.append(f"README: the console example runs {name}, which does not exist")
            return
        if not text.startswith(outputs[name]):
            problems.append(f"README: the console example shows other output for {name}")
            return
        shown.append(name)
        text = text[len(outputs[name]):]
    if text != "$\n":
        problems.append("README: the console example does not end at a prompt after the output")
    for name in sorted(outputs.keys() - set(shown)):
        problems.append(f"README: the console example does not run {name}")


def width_and_order(fields):
    form, order = fields[3], fields[4]
    return {
        "ELF32": f"32-bit, {order}",
        "ELF64": f"64-bit, {order}",
        "PE32": "32-bit Windows",
        "PE32+": "64-bit Windows",
        "wasm": "32-bit WebAssembly",
    }.get(form, f"unknown format {form}")


def check_target_table(readme, listed, problems):
    rows = table_rows(section(readme, "Targets"))
    found = {}
    for row in rows:
        if len(row) >= 4:
            name = re.match(r"`([^`]+)`", row[0])
            found[name.group(1) if name else row[0]] = (row[1], row[2], row[3])
    wanted = {
        target: (width_and_order(fields), "the host" if fields[2] == "-" else f"`{fields[2]}`",
                 "`" + " ".join(fields[7:]) + "`")
        for target, fields in listed.items()
    }
    compare("target", wanted, found, problems)


def check_counts(root, counts, problems):
    """A number said before "programs" or "targets" (a word or two may come between)."""
    pattern = re.compile(
        r"\b(" + "|".join(NUMBERS) + r"|\d+)\s+(?:[\w-]+\s+){0,2}?(programs|targets)\b", re.I)
    for path in ("README.md", "CMakeLists.txt", "cmake/debian/changelog"):
        text = (root / path).read_text()
        for match in pattern.finditer(text):
            said = match.group(1).lower()
            number = int(said) if said.isdigit() else NUMBERS.index(said)
            if number != counts[match.group(2).lower()]:
                line = text.count("\n", 0, match.start()) + 1
                problems.append(f"{path}:{line}: says \"{match.group(0)}\"; there are "
                                f"{counts[match.group(2).lower()]} {match.group(2).lower()}")


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: check_readme.py SOURCE_DIR")
    root = Path(sys.argv[1])
    readme = (root / "README.md").read_text()
    outputs, listed = programs(root), targets(root)
    problems = []
    check_program_table(readme, outputs, problems)
    check_session(readme, outputs, problems)
    check_target_table(readme, listed, problems)
    check_counts(root, {"programs": len(outputs), "targets": len(listed)}, problems)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
