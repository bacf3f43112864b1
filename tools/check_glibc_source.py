#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
"""Checks that a release carries the complete source of the glibc each of its distributable
targets links: the SBOM of each names glibc (the source package of libc6-dev:<arch>) at a version
whose glibc-source package, glibc-source_<version>_all.deb, is carried, and every carried one is
linked by some target.

    tools/check_glibc_source.py [--source DEB]... SBOM...

An SBOM (console_suite-<version>-<target>.cdx.json) that names no glibc (Windows, WebAssembly)
passes. One whose glibc came from a cross toolchain package (its pedigree names
cross-toolchain-base) fails: no release carries that source, so its archive is no distributable
one. It prints a line for each target, and fails in one line that names the target and both
versions.
"""

import os
import re
import subprocess
import sys

# Run from the source tree: no bytecode cache is written into it.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import glibc_sources  # noqa: E402  pylint: disable=wrong-import-position

PROG = "tools/check_glibc_source.py"
USAGE = f"usage: {PROG} [--source DEB]... SBOM..."


class Fault(Exception):
    pass


def carried(path):
    """The glibc version whose complete source the glibc-source package at path holds."""
    if not os.path.isfile(path):
        raise Fault(f"{path}: is not a file")
    fields = subprocess.run(
        ["dpkg-deb", "--field", path, "Package", "Version"],
        check=False,
        capture_output=True,
        text=True,
    )
    found = dict(re.findall(r"^(Package|Version): (\S+)$", fields.stdout, re.M))
    if fields.returncode != 0 or "Version" not in found:
        raise Fault(f"{path}: is not a Debian package")
    if found.get("Package") != "glibc-source":
        raise Fault(f"{path}: is {found.get('Package')}, not glibc-source")
    version = found["Version"]
    # The upstream tarball and Debian's changes to it: the source, not just a package of that name.
    upstream = re.sub(r"^[0-9]+:", "", version).rsplit("-", 1)[0]
    listed = subprocess.run(
        ["dpkg-deb", "--fsys-tarfile", path], check=False, capture_output=True
    ).stdout
    members = subprocess.run(
        ["tar", "-t"], input=listed, check=False, capture_output=True
    ).stdout.decode("utf-8", "replace")
    for wanted in (f"./usr/src/glibc/glibc-{upstream}.tar.xz", "./usr/src/glibc/debian/changelog"):
        if wanted not in members.splitlines():
            raise Fault(f"{path}: glibc-source {version} lacks {wanted[1:]}")
    return version


def target_of(path):
    name = os.path.basename(path)
    match = re.fullmatch(r"console_suite-[0-9][^-]*-(.+)\.cdx\.json", name)
    return match.group(1) if match else name


def linked(path):
    """The (name, version) of the glibc and cross toolchain source packages the SBOM names."""
    try:
        return {
            (name, version)
            for name, version in glibc_sources.ancestors(path)
            if glibc_sources.WANTED.fullmatch(name)
        }
    except OSError as error:
        raise Fault(f"{path}: {error.strerror or error}") from error
    except ValueError as error:
        raise Fault(f"{path}: {error}") from error


def check(debs, sboms):
    versions = {}
    for deb in debs:
        versions.setdefault(carried(deb), os.path.basename(deb))
    used = set()
    shown = ", ".join(sorted(versions)) or "none"
    for sbom in sboms:
        target = target_of(sbom)
        found = linked(sbom)
        cross = sorted(version for name, version in found if name != "glibc")
        if cross:
            raise Fault(
                f"{target} links the glibc of a cross toolchain package (cross-toolchain-base "
                f"{cross[0]}), whose source the release does not carry"
            )
        glibc = sorted(version for _, version in found)
        if not glibc:
            print(f"{target}: links no glibc")
            continue
        for version in glibc:
            if version not in versions:
                raise Fault(
                    f"{target} links glibc {version}, but the release carries glibc-source "
                    f"{shown}"
                )
            used.add(version)
        print(f"{target}: glibc {', '.join(glibc)}, carried as {versions[glibc[0]]}")
    unused = sorted(set(versions) - used)
    if unused:
        raise Fault(f"the release carries glibc-source {unused[0]}, which no target links")


def main(argv):
    debs, sboms = [], []
    rest = iter(argv)
    for item in rest:
        if item == "--source":
            deb = next(rest, None)
            if deb is None:
                return usage("--source needs a DEB")
            debs.append(deb)
        elif item.startswith("-"):
            return usage(f"unknown option '{item}'")
        else:
            sboms.append(item)
    if not sboms:
        return usage("give the SBOMs")
    try:
        check(debs, sboms)
    except Fault as error:
        # One line: bytes of a path that are no UTF-8, and control characters, as \xNN.
        text = str(error).encode("utf-8", "surrogateescape").decode("utf-8", "backslashreplace")
        text = re.sub(r"[\x00-\x1f\x7f]", lambda match: f"\\x{ord(match.group()):02x}", text)
        sys.stderr.write(f"{PROG}: {text}\n")
        return 1
    return 0


def usage(why):
    sys.stderr.write(f"{PROG}: {why} ({USAGE})\n")
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
