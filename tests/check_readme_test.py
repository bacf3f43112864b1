#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
"""tests/check_readme.py against a source tree of its own: two programs, greet_line, whose
expected output, table row and console output each case sets, and quiet_line, which writes
nothing; no target; the sections in the documents each case names, and the README's first line
of prose. Every case compares the exit status and standard output, and that standard error is
empty.

    check_readme_test.py CHECKER WORK_DIR
"""

import shutil
import sys
from pathlib import Path

# Run from the source tree: no bytecode cache is written into it.
sys.dont_write_bytecode = True
import harness  # noqa: E402

CHECKER, WORK = (Path(arg).resolve() for arg in sys.argv[1:3])

SECTIONS = """## What each program writes

```console
$ greet_line
{console}$ quiet_line
$
```

Byte by byte:

| program | standard output |
|---------|-----------------|
| `greet_line` | {row} |
| `quiet_line` | nothing |

## Targets

| target | width, byte order | tests run by | RPM | Debian packages |
|--------|-------------------|--------------|-----|-----------------|
"""
ROW = "{}: the program table's row for greet_line says '{}'; it should say '{}'\n"
COUNT = 'README.md:1: says "{}"; there are {}\n'


BENCHMARK = """## The table and its reading

{marks[0]}
{measured}

```text
subject              instr  /true
{rows}```
{marks[1]}
"""
MEASURED = "Measured by `bench/run` at commit 0123abcd on 2026-01-01: a machine."
MARKS = ("<!-- bench/run writes from here -->", "<!-- bench/run writes up to here -->")


def bench_table(*rows, measured=MEASURED, marks=MARKS):
    """The benchmark's section: each row a program measured, with one of true under it, or, given
    with its figures or words, a row as it stands."""
    rows = "".join(
        f"{row}\n" if " " in row else f"{row:<20} 100 0.5\n  true 200 1.0\n" for row in rows
    )
    return BENCHMARK.format(marks=marks, measured=measured, rows=rows)


def tree(root, expected, row, console, where, prose, bench=bench_table("greet_line", "quiet_line")):
    """The files the checker reads: the README, whose first line is prose, and a document of
    docs/; the sections are in each document that where names, "" for none; docs/BENCH.md holds
    bench, a benchmark's section."""
    shutil.rmtree(root, ignore_errors=True)
    for program, output in (("greet_line", expected), ("quiet_line", b"")):
        (root / "programs" / program).mkdir(parents=True)
        (root / "programs" / program / "expected.out").write_bytes(output)
    (root / "cmake/debian").mkdir(parents=True)
    (root / "docs").mkdir()
    sections = SECTIONS.format(row=row, console=console)
    for document, heading in (("README.md", "# greet\n"), ("docs/USING.md", "# Using greet\n")):
        text = (prose + "\n" if document == "README.md" else "") + heading + "\n"
        if document in where.split():
            text += sections
        (root / document).write_bytes(text.encode())
    (root / "docs/BENCH.md").write_text(bench)
    for name in ("cmake/targets.txt", "cmake/debian/changelog", "CMakeLists.txt"):
        (root / name).write_bytes(b"")


def table():
    """The cases, each a tuple of what the test method names."""
    # name, expected.out, the row and console output, the documents that hold the sections, the
    # README's first line, status, standard output. The rows are the documents' text: r"" keeps
    # each backslash as it is there.
    ok = (b"hello\n", r"`hello\n`", "hello\n", "README.md")
    cases = [
        (
            "row_out_of_date",
            b"hello\n",
            r"`hello`",
            "hello\n",
            "README.md",
            "",
            1,
            ROW.format("README.md", r"`hello`", r"`hello\n`"),
        ),
        ("backslash_and_tab", b"a\\b\tc\n", r"`a\\b\tc\n`", "a\\b\tc\n", "README.md", "", 0, ""),
        (
            "backslash_row_out_of_date",
            b"a\\b\n",
            r"`a\b\n`",
            "a\\b\n",
            "README.md",
            "",
            1,
            ROW.format("README.md", r"`a\b\n`", r"`a\\b\n`"),
        ),
        # A byte that is no part of a UTF-8 character: escaped in the table, U+FFFD on a terminal.
        ("not_utf8", b"caf\xe9\n", r"`caf\xe9\n`", "caf\ufffd\n", "README.md", "", 0, ""),
        (
            "not_utf8_row_out_of_date",
            b"caf\xe9\n",
            r"`cafe\n`",
            "caf\ufffd\n",
            "README.md",
            "",
            1,
            ROW.format("README.md", r"`cafe\n`", r"`caf\xe9\n`"),
        ),
        (
            "control_character",
            b"\x1b[1mbold\n",
            r"`\x1b[1mbold\n`",
            "\x1b[1mbold\n",
            "README.md",
            "",
            0,
            "",
        ),
        # The sections are found in whichever document holds them, and named there.
        ("sections_in_docs", *ok[:3], "docs/USING.md", "", 0, ""),
        (
            "sections_in_docs_out_of_date",
            b"hello\n",
            r"`hello`",
            "hello\n",
            "docs/USING.md",
            "",
            1,
            ROW.format("docs/USING.md", r"`hello`", r"`hello\n`"),
        ),
        (
            "sections_in_two_documents",
            *ok[:3],
            "README.md docs/USING.md",
            "",
            1,
            "README.md and docs/USING.md each have a section '## What each program writes'; it "
            "belongs in one\nREADME.md and docs/USING.md each have a section '## Targets'; it "
            "belongs in one\n",
        ),
        (
            "sections_nowhere",
            *ok[:3],
            "",
            "",
            1,
            "README.md and docs/BENCH.md and docs/USING.md: no section '## What each program "
            "writes'\nREADME.md and docs/BENCH.md and docs/USING.md: no section '## Targets'\n",
        ),
        # Counts in prose: a number is one only where it qualifies the noun itself.
        ("one_of_the_programs", *ok, "Only one of the programs writes nothing.", 0, ""),
        ("each_of_the_programs", *ok, "Each of the programs exits with status 0.", 0, ""),
        ("one_or_more_programs", *ok, "Any one or more programs may be run.", 0, ""),
        (
            "number_in_a_token",
            *ok,
            "The x86-64 programs, the C++17 programs, version 1.0 programs.",
            0,
            "",
        ),
        ("count_right", *ok, "The two programs are built for zero targets.", 0, ""),
        ("count_right_digits", *ok, "The 2 programs are built.", 0, ""),
        (
            "count_wrong",
            *ok,
            "All six programs write a line.",
            1,
            COUNT.format("six programs", "2 programs"),
        ),
        (
            "count_wrong_digits",
            *ok,
            "The 18 targets are built.",
            1,
            COUNT.format("18 targets", "0 targets"),
        ),
        (
            "count_wrong_word_between",
            *ok,
            "It has eighteen Linux targets.",
            1,
            COUNT.format("eighteen Linux targets", "0 targets"),
        ),
        (
            "count_wrong_after_part",
            *ok,
            "Only one of six programs writes nothing.",
            1,
            COUNT.format("six programs", "2 programs"),
        ),
    ]
    # The benchmark's table, between bench/run's marks: the commit it was measured at, and rows
    # that name the programs, in order, each with its figures or "not measured".
    rows_wrong = (
        "docs/BENCH.md: the benchmark's table has rows for {}, not for the programs greet_line, "
        "quiet_line: give a program it lacks the row '<name>  not measured' in its place, remove "
        "the rows of one gone, or run bench/run\n"
    )
    bench_cases = [
        ("benchmark_row_missing", bench_table("greet_line"), 1, rows_wrong.format("greet_line")),
        (
            "benchmark_row_of_a_program_gone",
            bench_table("greet_line", "old_line", "quiet_line"),
            1,
            rows_wrong.format("greet_line, old_line, quiet_line"),
        ),
        (
            "benchmark_rows_out_of_order",
            bench_table("quiet_line", "greet_line"),
            1,
            rows_wrong.format("quiet_line, greet_line"),
        ),
        ("benchmark_not_measured", bench_table("greet_line", "quiet_line  not measured"), 0, ""),
        (
            "benchmark_row_made_up",
            bench_table("greet_line", "quiet_line  fast"),
            1,
            "docs/BENCH.md: the benchmark's row 'quiet_line  fast' is not bench/run's: a figure "
            "in each of its 2 columns, or 'not measured'\n",
        ),
        (
            "benchmark_figure_missing",
            bench_table("greet_line", "quiet_line           100"),
            1,
            "docs/BENCH.md: the benchmark's row 'quiet_line           100' is not bench/run's: "
            "a figure in each of its 2 columns, or 'not measured'\n",
        ),
        (
            "benchmark_no_commit",
            bench_table("greet_line", "quiet_line", measured="Measured on a machine."),
            1,
            "docs/BENCH.md: the benchmark's table names no commit it was measured at\n",
        ),
        (
            "benchmark_none_measured_no_commit",
            bench_table(
                "greet_line  not measured", "quiet_line  not measured", measured="Not measured."
            ),
            0,
            "",
        ),
        (
            "benchmark_no_marks",
            bench_table("greet_line", "quiet_line", marks=("", "")),
            1,
            "docs/BENCH.md: the benchmark's section has no table between bench/run's marks "
            f"{MARKS[0]} and {MARKS[1]}\n",
        ),
    ]
    cases = [(*case, bench_table("greet_line", "quiet_line")) for case in cases] + [
        (name, *ok, "", status, stdout, bench) for name, bench, status, stdout in bench_cases
    ]
    return cases


CASES = table()


class ReadmeChecker(harness.TestCase):
    def test_cases(self):
        for name, expected, row, console, where, prose, status, stdout, bench in CASES:
            with self.subTest(name):
                root = WORK / name
                tree(root, expected, row, console, where, prose, bench)
                done = harness.run([sys.executable, CHECKER, root])
                self.assertRan(done, status, stdout=stdout.encode(), stderr=b"")


if __name__ == "__main__":
    harness.main()
