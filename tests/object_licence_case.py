#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
"""Checks the source file and licence tools/provenance/runtime_components.py finds for one object
of a runtime library, as a link takes it.

    object_licence_case.py DWARFDUMP PACKAGE FILE MEMBER COPYRIGHT INDEX STATUS SOURCE EXPECTED

MEMBER is "-" for an object file. COPYRIGHT is "-" for PACKAGE's own copyright file, else a
fixture's. INDEX is "-" for the installed source tree of a package whose copyright file is
prose (glibc's, GCC's), else a fixture index of one. With status 0, standard output must be the
object's line, its name, SOURCE (its possible source files, separated by spaces) and the licence
EXPECTED, separated by tabs (where FILE holds several members of that name, SOURCE and EXPECTED
list theirs, separated by ", ", and the lines name which member each is); otherwise standard
error must be the one line EXPECTED, and standard output empty. Where PACKAGE or FILE is not
installed, or the source tree or llvm-dwarfdump it needs, the case is skipped. PACKAGE's source
package, version and Built-Using field are read from dpkg's database, which the plain build's
PATH (no dpkg-query) leaves in place.
"""

import os
import re
import sys

# Run from the source tree: no bytecode cache is written into it.
sys.dont_write_bytecode = True
import harness  # noqa: E402

TOOL = os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "tools", "provenance", "runtime_components.py"
)


def described(package):
    """(source package, source version, Built-Using) of an installed package, or None."""
    try:
        with open("/var/lib/dpkg/status", encoding="utf-8", errors="replace") as stream:
            entries = stream.read().split("\n\n")
    except OSError:
        return None
    for entry in entries:
        fields = dict(re.findall(r"^([A-Za-z-]+): (.*)$", entry, re.M))
        if fields.get("Package") == package and "installed" in fields.get("Status", "").split():
            version = fields.get("Version", "")
            source = fields.get("Source", package)
            built_using = fields.get("Built-Using", "")
            match = re.fullmatch(r"(\S+) \((\S+)\)", source)
            return (*(match.groups() if match else (source, version)), built_using)
    return None


def machine_readable(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as stream:
            return stream.readline().startswith("Format:")
    except OSError:
        return True


def source_tree_package(source, built_using):
    """The package of the source tree a prose-licensed package's objects are read from."""
    for name in [source] + re.findall(r"(\S+) \(=", built_using):
        if re.fullmatch(r"gcc-[0-9]+", name):
            return f"{name}-source"
        if name == "glibc":
            return "glibc-source"
    return None


DWARFDUMP, PACKAGE, FILE, MEMBER, COPYRIGHT, INDEX, STATUS, SOURCE, EXPECTED = sys.argv[1:10]


class ObjectLicence(harness.TestCase):
    def test_licence(self):
        copyright_file = COPYRIGHT
        found = described(PACKAGE)
        if found is None or not os.path.exists(FILE):
            self.skipTest(f"{PACKAGE} is not installed, or has no {FILE}")
        source_package, version, built_using = found
        if copyright_file == "-":
            copyright_file = f"/usr/share/doc/{PACKAGE}/copyright"
        if machine_readable(copyright_file):
            if DWARFDUMP == "-":
                self.skipTest("llvm-dwarfdump (Debian's llvm) is not installed")
        elif INDEX == "-":
            tree = source_tree_package(source_package, built_using)
            if tree and described(tree) is None:
                self.skipTest(f"{tree}, the source its licences are read from, is not installed")
        done = harness.run(
            [
                sys.executable,
                TOOL,
                "--licences",
                f"--dwarfdump={DWARFDUMP}",
                f"--built-using={built_using}",
            ]
            + ([] if INDEX == "-" else [f"--source-index={INDEX}"])
            + [copyright_file, source_package, version, FILE]
            + ([] if MEMBER == "-" else [MEMBER]),
            text=True,
        )
        shown = os.path.basename(FILE) if MEMBER == "-" else MEMBER
        pairs = list(zip(SOURCE.split(", "), EXPECTED.split(", ")))
        if len(pairs) > 1:
            wanted = "".join(
                f"{shown} (member {number} of the {len(pairs)} of that name)\t{source}\t{licence}\n"
                for number, (source, licence) in enumerate(pairs, 1)
            )
        else:
            wanted = f"{shown}\t{SOURCE}\t{EXPECTED}\n"
        wanted = wanted if STATUS == "0" else ""
        wanted_error = "" if STATUS == "0" else f"runtime_components.py: {EXPECTED}\n"
        self.assertRan(done, STATUS, stdout=wanted, stderr=wanted_error)


if __name__ == "__main__":
    harness.main()
