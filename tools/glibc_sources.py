#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
"""Prints the Debian source packages of glibc and of the cross toolchain bases that the static C
libraries named in the given SBOMs were built from, one "name version" a line, sorted, each once.

    tools/glibc_sources.py SBOM...
    tools/glibc_sources.py --libraries LIBRARY...

tools/provenance/write_sbom.py records them as each runtime component's pedigree.ancestors: its
own source package, then those of its Built-Using field. An SBOM that does not hold them so is
refused in one line that names it and the place of the fault, a JSON pointer such as
/components/0/pedigree. With --libraries, the same is asked of dpkg (or, for a package unpacked
from its .deb by tools/debian_runtimes.py glibc, of the record beside it) for the C libraries the
builds will link (each build tree's runtime-components/c-library), so that a release can fetch their
source before it builds anything.
"""

import json
import os
import re
import sys

# Run from the source tree: no bytecode cache is written into it.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "provenance"))
import runtime_components  # noqa: E402  pylint: disable=wrong-import-position
from json_kinds import KINDS, typed  # noqa: E402  pylint: disable=wrong-import-position

# cross-toolchain-base and its other families: -ports, -mipsen, ...
WANTED = re.compile(r"glibc|cross-toolchain-base(-[a-z]+)?")
VERSION = re.compile(r"[0-9][0-9A-Za-z.+~:-]*")


def objects(node, pointer, key):
    """(pointer, object) of each item of the array node[key]; none where the SBOM has no key."""
    items = typed(node.get(key, []), f"{pointer}/{key}", list)
    return [
        (f"{pointer}/{key}/{index}", typed(item, f"{pointer}/{key}/{index}", dict))
        for index, item in enumerate(items)
    ]


# An SBOM is read whole, up to this size: a larger file, or one without end, is refused.
LIMIT = 64 << 20


def ancestors(path):
    """(name, version) of each source package the SBOM at path names."""
    with open(path, "rb") as stream:
        data = stream.read(LIMIT + 1)
    if len(data) > LIMIT:
        raise ValueError(f"is larger than an SBOM can be ({LIMIT} bytes)")
    try:
        sbom = json.loads(data.decode("utf-8"))
    except RecursionError as error:
        raise ValueError("is nested too deeply to be an SBOM") from error
    if not isinstance(sbom, dict):
        raise ValueError(f"is {KINDS[type(sbom)]}, not an object")
    if "components" not in sbom:
        raise ValueError("has no /components")
    for pointer, component in objects(sbom, "", "components"):
        pedigree = typed(component.get("pedigree", {}), f"{pointer}/pedigree", dict)
        for where, ancestor in objects(pedigree, f"{pointer}/pedigree", "ancestors"):
            for key in ("name", "version"):
                if key not in ancestor:
                    raise ValueError(f"has no {where}/{key}")
            yield typed(ancestor["name"], f"{where}/name", str), ancestor["version"]


def say(message):
    """A fault in one line: bytes of a path that are no UTF-8, and control characters, as \\xNN."""
    text = message.encode("utf-8", "surrogateescape").decode("utf-8", "backslashreplace")
    text = re.sub(r"[\x00-\x1f\x7f]", lambda match: f"\\x{ord(match.group()):02x}", text)
    sys.stderr.write(f"tools/glibc_sources.py: {text}\n")


def planned(libraries):
    """(name, version) of the source packages of the Debian packages that installed libraries."""
    found = set()
    for library in libraries:
        # Unpacked from its .deb (tools/debian_runtimes.py glibc): its record says.
        record = runtime_components.unpacked(library)
        if record:
            found.add((record["source"], record["source_version"]))
            found.update((used["name"], used["version"]) for used in record["built_using"])
            continue
        names = runtime_components.candidates(library)
        owner = next(
            (
                line.rsplit(": ", 1)[0].split(", ")[0]
                for line in runtime_components.query(["-S"] + names).splitlines()
                if ": " in line and not line.startswith("diversion by ")
            ),
            None,
        )
        if owner is None:
            raise ValueError(f"{library}: no Debian package owns it")
        for package in runtime_components.describe([owner]).values():
            found.add((package["source"], package["source_version"]))
            found.update((used["name"], used["version"]) for used in package["built_using"])
    return {(name, version) for name, version in found if WANTED.fullmatch(name)}


def main(argv):
    if len(argv) < 2:
        sys.stderr.write("usage: tools/glibc_sources.py SBOM... | --libraries LIBRARY...\n")
        return 1
    if argv[1] == "--libraries":
        if len(argv) < 3:
            say("--libraries names no library")
            return 1
        missing = next((path for path in argv[2:] if not os.path.isfile(path)), None)
        if missing is not None:
            say(f"{missing}: is not a file")
            return 1
        try:
            found = planned(argv[2:])
        except ValueError as error:
            say(str(error))
            return 1
        sys.stdout.writelines(f"{name} {version}\n" for name, version in sorted(found))
        return 0
    if argv[1].startswith("-"):
        say(
            f"unknown option '{argv[1]}' (usage: tools/glibc_sources.py SBOM... | --libraries "
            "LIBRARY...)"
        )
        return 1
    found = set()
    for path in argv[1:]:
        try:
            for name, version in ancestors(path):
                if not WANTED.fullmatch(name):
                    continue
                # What is printed is read as "name version" lines: nothing else may pass.
                if not isinstance(version, str) or not VERSION.fullmatch(version):
                    raise ValueError(f"{name} has no Debian version: {version!r}")
                found.add((name, version))
        except OSError as error:
            say(f"{path}: {error.strerror or error}")
            return 1
        except UnicodeDecodeError as error:
            say(f"{path}: is not UTF-8: byte {error.start} cannot be decoded")
            return 1
        except json.JSONDecodeError as error:
            say(f"{path}: is not JSON: {error}")
            return 1
        except ValueError as error:
            say(f"{path}: {error}")
            return 1
    sys.stdout.writelines(f"{name} {version}\n" for name, version in sorted(found))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
