#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
"""Checks the source file and licence tools/provenance/runtime_components.py finds for one object
of a runtime library, as a link takes it.

    object_licence_case.py DWARFDUMP PACKAGE FILE MEMBER COPYRIGHT STATUS SOURCE EXPECTED

MEMBER is "-" for an object file. COPYRIGHT is "-" for PACKAGE's own copyright file, else a
fixture's. With status 0, standard output must be the object's line, its name, SOURCE and the
licence EXPECTED, separated by tabs (where FILE holds several members of that name, SOURCE and
EXPECTED list theirs, separated by ", ", and the lines name which member each is); otherwise
standard error must be the one line EXPECTED, and standard output empty. Where PACKAGE or FILE
is not installed, the case is skipped. PACKAGE's source package and version are read from dpkg's
database, which the plain build's PATH (no dpkg-query) leaves in place.
"""

import os
import re
import subprocess
import sys

TOOL = os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "tools", "provenance", "runtime_components.py"
)


def described(package):
    """(source package, source version) of an installed package, or None."""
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
            match = re.fullmatch(r"(\S+) \((\S+)\)", source)
            return (match.group(1), match.group(2)) if match else (source, version)
    return None


def main(dwarfdump, package, path, member, copyright_file, status, source_file, expected):
    found = described(package)
    if found is None or not os.path.exists(path):
        print(f"skipped: {package} is not installed, or has no {path}")
        return 0
    if dwarfdump == "-":
        print("skipped: llvm-dwarfdump (Debian's llvm) is not installed")
        return 0
    source, version = found
    if copyright_file == "-":
        copyright_file = f"/usr/share/doc/{package}/copyright"
    result = subprocess.run(
        [
            sys.executable,
            TOOL,
            "--licences",
            f"--dwarfdump={dwarfdump}",
            copyright_file,
            source,
            version,
            path,
        ]
        + ([] if member == "-" else [member]),
        stdout=subprocess.PIPE,
        stderr=subprocess.PIPE,
        text=True,
        check=False,
    )
    shown = os.path.basename(path) if member == "-" else member
    pairs = list(zip(source_file.split(", "), expected.split(", ")))
    if len(pairs) > 1:
        wanted = "".join(
            f"{shown} (member {number} of the {len(pairs)} of that name)\t{source}\t{licence}\n"
            for number, (source, licence) in enumerate(pairs, 1)
        )
    else:
        wanted = f"{shown}\t{source_file}\t{expected}\n"
    wanted = wanted if status == "0" else ""
    wanted_error = "" if status == "0" else f"runtime_components.py: {expected}\n"
    faults = []
    if result.returncode != int(status):
        faults.append(f"status {result.returncode}, not {status}")
    if result.stdout != wanted:
        faults.append(f"standard output {result.stdout!r}, not {wanted!r}")
    if result.stderr != wanted_error:
        faults.append(f"standard error {result.stderr!r}, not {wanted_error!r}")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
