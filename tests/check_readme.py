#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
"""Checks that the documents say what the source tree holds.

    check_readme.py SOURCE_DIR

The documents (README.md, then docs/*.md in name order) repeat, for their readers, the programs
(their folders under programs/) and the targets (cmake/targets.txt): the table of what each
program writes and the shell session that shows it, under "## What each program writes", and the
table of targets, under "## Targets". Each section is looked up in every document, wherever it
lives, and must be in exactly one; each table must match row for row. Counts of programs or
targets said in prose, in the documents or in the project's description and changelog, must match
too: a number is a count where it qualifies the noun itself ("six programs", "the 18 targets",
"eighteen Linux targets"), not where a word such as "of" or "the" comes between ("one of the
programs"). Every difference is printed, one a line, naming the document, the program, the target
or the phrase; the exit status is 1 if there is any.
"""

import re
import sys
from pathlib import Path

# Run from the source tree: no bytecode cache is written into it.
sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tools"))
import lists  # noqa: E402  pylint: disable=wrong-import-position

NUMBERS = (
    "zero one two three four five six seven eight nine ten eleven twelve thirteen fourteen "
    "fifteen sixteen seventeen eighteen nineteen twenty"
).split()
# Words that, between a number and "programs" or "targets", make the number qualify something else:
# "one of the programs", "each of its targets", "one or more programs".
NOT_QUALIFIERS = (
    "a all an and any as at but by each every few fewer for from in its less many "
    "more most of on or other our per some than that the their these this those to "
    "with your"
).split()


def programs(root):
    """Each program's name and expected output (bytes, which need not be UTF-8), by folder."""
    return {
        folder.name: (folder / "expected.out").read_bytes()
        for folder in sorted((root / "programs").iterdir())
        if folder.is_dir()
    }


def targets(root):
    """Each target's fields, as tools/lists.py reads cmake/targets.txt: name, toolchain, runner,
    format, order, machine, abi, rpm, compiler, debian, then the packages."""
    try:
        listed = lists.rows("targets", root, allow_empty=True)
    except lists.ListError as error:
        sys.exit(f"check_readme.py: {error}")
    return {
        row["target"]: [row[field] for field, _ in lists.LISTS["targets"][1]] + row["packages"]
        for row in listed
    }


def documents(root):
    """README.md, then docs/*.md in name order: each one's path from the top of the tree, and its
    text."""
    paths = [root / "README.md"] + sorted((root / "docs").glob("*.md"))
    return {path.relative_to(root).as_posix(): path.read_text() for path in paths if path.is_file()}


def section(text, heading):
    """The text under a "## heading", up to the next heading of that level; None without one."""
    match = re.search(rf"^## {re.escape(heading)}\n(.*?)(?=^## |\Z)", text, re.M | re.S)
    return match.group(1) if match else None


def find_section(docs, heading, problems):
    """The one document that has "## heading", and the text under it; (None, None), with the
    problem said, where none or more than one has it."""
    found = [(path, section(text, heading)) for path, text in docs.items()]
    found = [(path, text) for path, text in found if text is not None]
    if len(found) == 1:
        return found[0]
    if found:
        problems.append(
            f"{' and '.join(path for path, _ in found)} each have a section "
            f"'## {heading}'; it belongs in one"
        )
    else:
        problems.append(f"{' and '.join(docs)}: no section '## {heading}'")
    return None, None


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
        elif ord(char) < 0x20 or ord(char) == 0x7F:
            shown += f"\\x{ord(char):02x}"
        else:
            shown += char
    return "`" + shown + "`"


def said(value):
    """What a row says after its name, its cells as the README holds them: no escapes of Python's
    own."""
    return "'" + (" | ".join(value) if isinstance(value, tuple) else value) + "'"


def compare(where, kind, wanted, found, problems):
    """Rows keyed by name: one missing, one too many, or one that says otherwise."""
    for name in sorted(wanted.keys() - found.keys()):
        problems.append(f"{where}: the {kind} table has no row for {name}")
    for name in sorted(found.keys() - wanted.keys()):
        problems.append(f"{where}: the {kind} table has a row for {name}, which does not exist")
    for name in sorted(wanted.keys() & found.keys()):
        if wanted[name] != found[name]:
            problems.append(
                f"{where}: the {kind} table's row for {name} says {said(found[name])}; "
                f"it should say {said(wanted[name])}"
            )


def check_program_table(where, text, outputs, problems):
    rows = table_rows(text.split("Byte by byte:", 1)[-1])
    found = {row[0].strip("`"): row[1] for row in rows if len(row) >= 2}
    compare(
        where,
        "program",
        {name: shown_bytes(data) for name, data in outputs.items()},
        found,
        problems,
    )


def check_session(where, text, outputs, problems):
    """The console example: each program's prompt line followed by exactly its output, where a
    byte that is no part of a UTF-8 character shows as a terminal shows it, U+FFFD."""
    outputs = {name: data.decode("utf-8", "replace") for name, data in outputs.items()}
    block = re.search(r"```console\n(.*?)```", text, re.S)
    if not block:
        problems.append(f"{where}: 'What each program writes' has no console example")
        return
    text, shown = block.group(1), []
    while text.startswith("$ "):
        name, _, text = text[2:].partition("\n")
        if name not in outputs:
            problems.append(f"{where}: the console example runs {name}, which does not exist")
            return
        if not text.startswith(outputs[name]):
            problems.append(f"{where}: the console example shows other output for {name}")
            return
        shown.append(name)
        text = text[len(outputs[name]) :]
    if text != "$\n":
        problems.append(f"{where}: the console example does not end at a prompt after the output")
    for name in sorted(outputs.keys() - set(shown)):
        problems.append(f"{where}: the console example does not run {name}")


def width_and_order(fields):
    form, order = fields[3], fields[4]
    return {
        "ELF32": f"32-bit, {order}",
        "ELF64": f"64-bit, {order}",
        "PE32": "32-bit Windows",
        "PE32+": "64-bit Windows",
        "wasm": "32-bit WebAssembly",
    }.get(form, f"unknown format {form}")


def check_target_table(where, text, listed, problems):
    rows = table_rows(text)
    found = {}
    for row in rows:
        if len(row) >= 5:
            name = re.match(r"`([^`]+)`", row[0])
            found[name.group(1) if name else row[0]] = tuple(row[1:5])
    wanted = {
        target: (
            width_and_order(fields),
            "the host" if fields[2] == "-" else f"`{fields[2]}`",
            "" if fields[7] == "-" else f"`{fields[7]}`",
            "`" + " ".join(fields[len(lists.LISTS["targets"][1]) :]) + "`",
        )
        for target, fields in listed.items()
    }
    compare(where, "target", wanted, found, problems)


# The marks between which bench/run writes its table.
BENCHMARK_MARKS = ("<!-- bench/run writes from here -->", "<!-- bench/run writes up to here -->")
FIGURE = re.compile(r"\d+(\.\d+)?$")


def check_benchmark(where, text, outputs, problems):
    """The benchmark's table, as bench/run writes it between its marks: a row for each program, in
    bench/run's order, and no other, each holding a figure in each column, or saying "not
    measured" (a program added since); the commit the figures were measured at."""
    begin, end = (text.find(f"\n{mark}\n") for mark in BENCHMARK_MARKS)
    block = re.search(r"```text\n(subject .*?)```", text[begin:end], re.S)
    if begin < 0 or end < begin or not block:
        problems.append(
            f"{where}: the benchmark's section has no table between bench/run's marks "
            f"{BENCHMARK_MARKS[0]} and {BENCHMARK_MARKS[1]}"
        )
        return
    lines = block.group(1).splitlines()
    columns = len(lines[0].split())
    shown, measured = [], False
    for line in lines[1:]:
        fields = line.split()
        if not fields or line.startswith("#"):
            continue
        if not line.startswith(" "):
            shown.append(fields[0])
            if fields[1:] == ["not", "measured"]:
                continue
            measured = True
        if len(fields) < columns or not all(FIGURE.match(f) for f in fields[1 - columns :]):
            problems.append(
                f"{where}: the benchmark's row '{line.strip()}' is not bench/run's: a figure "
                f"in each of its {columns - 1} columns, or 'not measured'"
            )
    # Figures are of the commit they were measured at.
    if measured and not re.search(r"\bat commit [0-9a-f]{7,40}\b", text[begin:end]):
        problems.append(f"{where}: the benchmark's table names no commit it was measured at")
    if shown != sorted(outputs):
        problems.append(
            f"{where}: the benchmark's table has rows for {', '.join(shown)}, not for "
            f"the programs {', '.join(sorted(outputs))}: give a program it lacks the row "
            "'<name>  not measured' in its place, remove the rows of one gone, or run bench/run"
        )


def check_counts(root, paths, counts, problems):
    """A number said before "programs" or "targets", qualifying it: a word or two may come between
    ("eighteen Linux targets"), but none that makes the number qualify something else ("one of the
    programs"). A number that is part of a longer token ("x86-64", "C++17", "1.0") is none."""
    between = r"(?!(?:" + "|".join(NOT_QUALIFIERS) + r")\b)[\w-]+"
    pattern = re.compile(
        r"(?<![\w.+-])(" + "|".join(NUMBERS) + r"|\d+)\s+(?:" + between + r"\s+){0,2}?"
        r"(programs|targets)\b",
        re.I,
    )
    for path in paths:
        text = (root / path).read_text()
        for match in pattern.finditer(text):
            said = match.group(1).lower()
            number = int(said) if said.isdigit() else NUMBERS.index(said)
            if number != counts[match.group(2).lower()]:
                line = text.count("\n", 0, match.start()) + 1
                problems.append(
                    f'{path}:{line}: says "{match.group(0)}"; there are '
                    f"{counts[match.group(2).lower()]} {match.group(2).lower()}"
                )


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: check_readme.py SOURCE_DIR")
    root = Path(sys.argv[1])
    docs = documents(root)
    outputs, listed = programs(root), targets(root)
    problems = []
    where, text = find_section(docs, "What each program writes", problems)
    if where:
        check_program_table(where, text, outputs, problems)
        check_session(where, text, outputs, problems)
    where, text = find_section(docs, "Targets", problems)
    if where:
        check_target_table(where, text, listed, problems)
    # bench/run's table, where a document shows it.
    benchmark = [(path, section(text, "The table and its reading")) for path, text in docs.items()]
    for path, text in benchmark:
        if text is not None:
            check_benchmark(path, text, outputs, problems)
    check_counts(
        root,
        [*docs, "CMakeLists.txt", "cmake/debian/changelog"],
        {"programs": len(outputs), "targets": len(listed)},
        problems,
    )
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
