#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
"""What .ci/fresh_roots reads: its list of roots, the README's two commands, the Debian archive
this machine's apt uses, and whether that archive serves a suite.

  fresh_roots.py roots LIST      one root a line: SUITE, whether it is optional (yes or no), its
                                 C++ driver, its compiler packages and all its packages (these
                                 two comma-separated)
  fresh_roots.py commands README the two command lines of "Building from source", one a line
  fresh_roots.py archive         URI KEYRING of the entry serving the main Debian suites
  fresh_roots.py release URI SUITE
                                 the SHA-256 of the suite's Release file; status 3 when the archive
                                 does not serve the suite
  fresh_roots.py excerpt LOG     what to show of a failing command's output

A fault is one line on standard error and status 1.
"""

import glob
import hashlib
import re
import sys
import urllib.error
import urllib.request

SOURCES = "/etc/apt/sources.list.d/*.sources"
SOURCES_LIST = "/etc/apt/sources.list"
NOT_SERVED = 3


class Fault(Exception):
    pass


def roots(path):
    """The roots of the list, each with every package it gets: the common ones, then its own."""
    common, optional, lines = None, set(), []
    with open(path, encoding="utf-8") as listed:
        for number, line in enumerate(listed, 1):
            fields = line.split("#", 1)[0].split()
            if not fields:
                continue
            where = f"{path}:{number}"
            if fields[0] == "packages:":
                if common is not None or len(fields) < 2:
                    raise Fault(f"{where}: one 'packages:' line, with at least one package")
                common = fields[1:]
            elif fields[0] == "optional:":
                optional.update(fields[1:])
            elif len(fields) < 2:
                raise Fault(f"{where}: a root is a suite and its compiler packages: {line.strip()}")
            else:
                lines.append((where, fields[0], fields[1:]))
    if common is None:
        raise Fault(f"{path}: no 'packages:' line")
    if not lines:
        raise Fault(f"{path}: no root")
    name = re.compile(r"[a-z0-9][a-z0-9+.-]*")
    out = []
    for where, suite, compilers in lines:
        for word in [suite, *compilers, *common]:
            if not name.fullmatch(word):
                raise Fault(f"{where}: not a Debian suite or package name: {word}")
        packages = list(dict.fromkeys(common + compilers))
        out.append(
            f"{suite} {'yes' if suite in optional else 'no'} {driver(compilers[0])} "
            f"{','.join(compilers)} {','.join(packages)}"
        )
    print("\n".join(out))


def driver(package):
    """The C++ driver a compiler package brings: g++-14 for g++-14, clang++-19 for clang-19."""
    if package.startswith("clang"):
        return "clang++" + package[len("clang") :]
    return package


def commands(path):
    """The lines of the first sh block of "## Building from source", which must be two."""
    with open(path, encoding="utf-8") as readme:
        text = readme.read()
    section = re.search(r"^## Building from source\n(.*?)(?=^## |\Z)", text, re.M | re.S)
    if not section:
        raise Fault(f"{path}: no section 'Building from source'")
    block = re.search(r"^```sh\n(.*?)^```$", section.group(1), re.M | re.S)
    if not block:
        raise Fault(f"{path}: no sh block in 'Building from source'")
    lines = block.group(1).splitlines()
    if len(lines) != 2 or not all(line.strip() for line in lines):
        raise Fault(f"{path}: the sh block of 'Building from source' has {len(lines)} lines, not 2")
    for line in lines:
        print(line)


def deb822(text):
    """The stanzas of a deb822 file as dicts of lower-cased field names, folded lines joined."""
    stanzas, fields, last = [], {}, None
    for line in text.splitlines() + [""]:
        if line.startswith("#"):
            continue
        if not line.strip():
            if fields:
                stanzas.append(fields)
            fields, last = {}, None
        elif line[0] in " \t" and last:
            fields[last] += "\n" + line.strip()
        else:
            key, _, value = line.partition(":")
            last = key.strip().lower()
            fields[last] = value.strip()
    return stanzas


def entries():
    """(uri, suites, components, signed_by) of each enabled deb entry of apt's sources."""
    found = []
    for path in sorted(glob.glob(SOURCES)):
        with open(path, encoding="utf-8") as sources:
            for stanza in deb822(sources.read()):
                if stanza.get("enabled", "yes").lower() == "no":
                    continue
                if "deb" not in stanza.get("types", "").split():
                    continue
                for uri in stanza.get("uris", "").split():
                    found.append(
                        (
                            uri,
                            stanza.get("suites", "").split(),
                            stanza.get("components", "").split(),
                            stanza.get("signed-by"),
                        )
                    )
    try:
        with open(SOURCES_LIST, encoding="utf-8") as sources:
            lines = sources.read().splitlines()
    except FileNotFoundError:
        lines = []
    for line in lines:
        line = line.split("#", 1)[0]
        match = re.match(r"\s*deb\s+(?:\[([^]]*)\]\s+)?(\S+)\s+(\S+)\s*(.*)", line)
        if match:
            options = dict(o.partition("=")[::2] for o in (match.group(1) or "").split())
            found.append(
                (match.group(2), [match.group(3)], match.group(4).split(), options.get("signed-by"))
            )
    return found


def archive():
    """The entry with a suite of Debian's own (no -security, -updates or -backports) and main."""
    for uri, suites, components, signed_by in entries():
        if "main" in components and any("-" not in suite for suite in suites):
            if signed_by and "\n" in signed_by:
                raise Fault(f"{uri}: a Signed-By that holds the key itself is not handled")
            print(uri.rstrip("/"), signed_by or "-")
            return
    raise Fault(f"no deb entry with a Debian suite and 'main' in {SOURCES} or {SOURCES_LIST}")


def release(uri, suite):
    """Whether the archive serves the suite, as a hash of its Release file that names its state."""
    address = f"{uri}/dists/{suite}/Release"
    try:
        with urllib.request.urlopen(address, timeout=60) as answer:
            body = answer.read()
    except (urllib.error.URLError, OSError) as error:
        print(f"{address}: {getattr(error, 'reason', error)}", file=sys.stderr)
        return NOT_SERVED
    print(hashlib.sha256(body).hexdigest())
    return 0


# ctest's, CMake's, a compiler's and make's words for a failure.
FAILURE = re.compile(r"\*\*\*(Failed|Timeout|Exception)|\bCMake Error\b|\berror:|\*\*\* .*Error \d")
SKIPPED = re.compile(r"^\s+\d+ - \S+ \((Skipped|Not Run|Disabled)\)$")
TAIL = 40
FIRST = 20


def excerpt(path):
    """The first failure the output shows and its last lines, less ctest's list of skipped tests,
    which would fill the tail."""
    with open(path, encoding="utf-8", errors="replace") as log:
        lines = log.read().splitlines()
    kept = [line for line in lines if not SKIPPED.match(line)]
    left_out = len(lines) - len(kept)
    tail = max(0, len(kept) - TAIL)
    first = next((i for i, line in enumerate(kept) if FAILURE.search(line)), None)
    if first is not None and first < tail:
        print(f"-- the first failure it shows (line {first + 1}):")
        print("\n".join(kept[first : min(first + FIRST, tail)]))
    note = f", less the {left_out} naming skipped tests" if left_out else ""
    print(f"-- its last {len(kept) - tail} lines{note}:")
    print("\n".join(kept[tail:]))


def main(argv):
    actions = {
        "roots": (roots, 1),
        "commands": (commands, 1),
        "archive": (archive, 0),
        "release": (release, 2),
        "excerpt": (excerpt, 1),
    }
    if len(argv) < 2 or argv[1] not in actions or len(argv) - 2 != actions[argv[1]][1]:
        print(
            "usage: fresh_roots.py roots LIST | commands README | archive | release URI SUITE"
            " | excerpt LOG",
            file=sys.stderr,
        )
        return 1
    action, _ = actions[argv[1]]
    try:
        return action(*argv[2:]) or 0
    except (Fault, OSError, UnicodeDecodeError) as fault:
        print(f"fresh_roots.py: {fault}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
