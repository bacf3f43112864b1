#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
"""Prints the Debian source packages of glibc and of the cross toolchain bases that the static C
libraries named in the given SBOMs were built from, one "name version" a line, sorted, each once.

    tools/glibc_sources.py SBOM...

cmake/write_sbom.py records them as each runtime component's pedigree.ancestors: its own source
package, then those of its Built-Using field.
"""

import json
import re
import sys

# cross-toolchain-base and its other families: -ports, -mipsen, ...
WANTED = re.compile(r"glibc|cross-toolchain-base(-[a-z]+)?")
VERSION = re.compile(r"[0-9][0-9A-Za-z.+~:-]*")


def main(argv):
    if len(argv) < 2:
        sys.stderr.write("usage: tools/glibc_sources.py SBOM...\n")
        return 1
    found = set()
    for path in argv[1:]:
        try:
            with open(path, encoding="utf-8") as stream:
                sbom = json.load(stream)
            for component in sbom.get("components", []):
                for ancestor in component.get("pedigree", {}).get("ancestors", []):
                    name, version = ancestor["name"], ancestor["version"]
                    if not WANTED.fullmatch(str(name)):
                        continue
                    # What is printed is read as "name version" lines: nothing else may pass.
                    if not isinstance(version, str) or not VERSION.fullmatch(version):
                        raise ValueError(f"{name} has no Debian version: {version!r}")
                    found.add((name, version))
        except (OSError, ValueError, KeyError, AttributeError, TypeError) as error:
            sys.stderr.write(f"tools/glibc_sources.py: cannot read {path}: {error}\n")
            return 1
    sys.stdout.writelines(f"{name} {version}\n" for name, version in sorted(found))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
