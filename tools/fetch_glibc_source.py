#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
"""Puts Debian's glibc-source package, glibc-source_<version>_all.deb, into a release folder at
each version asked for: the complete source of the glibc of that version, Debian's changes
included, that the static Linux programs linked from libc6-dev:<arch> contain.

    tools/fetch_glibc_source.py DIR VERSION...   the versions named, or one a line on standard
                                                 input where none is named

It comes with apt from the archive this machine is configured with, through a private apt
configuration that has the same entries (tools/fetch_sources.py), so apt checks the archive's
signatures on its index; the package must have the SHA-256 sum that index gives it, downloaded or
kept from before in ${XDG_CACHE_HOME:-~/.cache}/console_suite/packages: one that has not (cut
short, changed) is fetched again, and one the archive delivers other than its index says fails.
It prints the name of each file it puts into DIR.

Exit status 3 means the archive lists the version but did not deliver the package; any other
failure is 1.
"""

import os
import re
import shutil
import sys

# Run from the source tree: no bytecode cache is written into it.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fetch_sources  # noqa: E402  pylint: disable=wrong-import-position
from fetch_sources import fail, last_error, place, verified  # noqa: E402

fetch_sources.PROG = "tools/fetch_glibc_source.py"
PACKAGE = "glibc-source"


def indexed(archive, version):
    """(file, SHA-256) of the package at version, as the archive's signed index lists it."""
    archive.update()
    shown = archive.apt("apt-cache", "show", f"{PACKAGE}={version}")
    if shown.returncode != 0 or not re.search(r"^Package: ", shown.stdout, re.M):
        offered = archive.apt("apt-cache", "madison", PACKAGE).stdout
        versions = sorted({line.split("|")[1].strip() for line in offered.splitlines()})
        fail(
            f"the archive does not offer {PACKAGE} {version}"
            f" (it has {', '.join(versions) or 'none'})"
        )
    # The stanza of that version, from the archive's index.
    stanza = next(
        (
            stanza
            for stanza in re.split(r"\n\s*\n", shown.stdout)
            if re.search(rf"^Version: {re.escape(version)}$", stanza, re.M)
            and re.search(r"^Filename: ", stanza, re.M)
        ),
        "",
    )
    fields = dict(re.findall(r"^(Filename|SHA256): (\S+)$", stanza, re.M))
    file = os.path.basename(fields.get("Filename", ""))
    if not fields.get("SHA256") or not re.fullmatch(r"[0-9a-f]{64}", fields["SHA256"]):
        fail(f"the archive's index lists no SHA-256 sum for {PACKAGE} {version}")
    if file != f"{PACKAGE}_{version.split(':')[-1]}_all.deb":
        fail(f"the archive's index names '{file}' for {PACKAGE} {version}")
    return file, fields["SHA256"]


def fetch(out, versions):
    home, cache = fetch_sources.cache_folders("packages")
    archive = fetch_sources.Archive(home / "apt-binary", binary=True)
    files = []
    for version in versions:
        file, digest = indexed(archive, version)
        if not verified(cache, {file: digest}):
            # Into a folder of its own, so that a download cut short leaves nothing in the cache.
            partial = cache / ".partial"
            shutil.rmtree(partial, ignore_errors=True)
            partial.mkdir()
            got = archive.apt("apt-get", "download", "-qq", f"{PACKAGE}={version}", cwd=partial)
            if got.returncode != 0:
                error = last_error(got)
                if "Hash Sum mismatch" in error or "Hashes of expected file" in error:
                    fail(
                        f"the archive delivered {PACKAGE} {version} other than its signed index"
                        f" says: {error}"
                    )
                fail(
                    f"the archive did not deliver {PACKAGE} {version}: {error}",
                    fetch_sources.NOT_DELIVERED,
                )
            if (partial / file).is_file():
                (partial / file).rename(cache / file)
            shutil.rmtree(partial)
            if not verified(cache, {file: digest}):
                fail(f"the archive delivered {PACKAGE} {version} other than its signed index says")
        files.append(cache / file)
    place(files, out)


def main(argv):
    out, versions = fetch_sources.arguments(
        argv, "tools/fetch_glibc_source.py DIR [VERSION...]", "version"
    )
    for version in versions:
        if not fetch_sources.VERSION.fullmatch(version) or not version[0].isdigit():
            shown = version if len(version) <= 80 else version[:80] + "..."
            fail(f"not a Debian version: '{shown}'")
    try:
        fetch(out, list(dict.fromkeys(versions)))
    except OSError as error:
        fail(fetch_sources.reason(error))


if __name__ == "__main__":
    try:
        main(sys.argv[1:])
    except KeyboardInterrupt:
        fail("interrupted: the release folder may hold part of the packages", 130)
