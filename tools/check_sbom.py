#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
"""Checks that an archive's SBOM tells the truth about the archive.

    tools/check_sbom.py ARCHIVE...

For each .tar.gz or .zip: it holds share/doc/console_suite/<archive name>.cdx.json, the same
bytes as the copy beside the archive; every program in bin/ is in the SBOM and every program
of the SBOM in bin/, with the SHA-256 and SHA-512 of the file as it is in the archive; every
runtime component has its copyright file in share/doc/console_suite/third-party/. One line for
each archive; the first fault ends the check with status 1. Validation against the CycloneDX
schema is tools/sbom/validate.mjs's.
"""

import hashlib
import json
import os
import sys
import tarfile
import zipfile

DOC = "share/doc/console_suite"


def members(archive):
    """{path below the archive's top folder: bytes} of its files."""
    files = {}
    if archive.endswith(".zip"):
        with zipfile.ZipFile(archive) as stream:
            for info in stream.infolist():
                if not info.is_dir():
                    files[info.filename] = stream.read(info)
    elif archive.endswith(".tar.gz"):
        with tarfile.open(archive) as stream:
            for info in stream.getmembers():
                if info.isfile():
                    files[info.name] = stream.extractfile(info).read()
    else:
        raise ValueError("neither a .tar.gz nor a .zip")
    top = {name.lstrip("./").split("/", 1)[0] for name in files}
    if len(top) != 1:
        raise ValueError("holds more than one top folder")
    return {name.lstrip("./").split("/", 1)[1]: data for name, data in files.items()}


def check(archive):
    base = os.path.basename(archive).removesuffix(".zip").removesuffix(".tar.gz")
    files = members(archive)
    name = f"{base}.cdx.json"
    if f"{DOC}/{name}" not in files:
        raise ValueError(f"lacks {DOC}/{name}")
    inside = files[f"{DOC}/{name}"]
    beside = os.path.join(os.path.dirname(archive), name)
    with open(beside, "rb") as stream:
        if stream.read() != inside:
            raise ValueError(f"holds another SBOM than {beside}")
    sbom = json.loads(inside)

    listed = {}
    for component in sbom["components"]:
        paths = [p["value"] for p in component.get("properties", [])
                 if p["name"] == "console_suite:path"]
        if component["type"] == "application":
            listed[paths[0]] = {h["alg"]: h["content"] for h in component["hashes"]}
        elif f"{DOC}/third-party/copyright/{component['name']}" not in files:
            raise ValueError(f"lacks the copyright file of {component['name']}")
    shipped = sorted(path for path in files if path.startswith("bin/"))
    if sorted(listed) != shipped:
        raise ValueError(f"ships {shipped}, its SBOM lists {sorted(listed)}")
    for path in shipped:
        actual = {"SHA-256": hashlib.sha256(files[path]).hexdigest(),
                  "SHA-512": hashlib.sha512(files[path]).hexdigest()}
        for alg, digest in actual.items():
            if listed[path].get(alg) != digest:
                raise ValueError(f"{path}: its {alg} is {digest}, the SBOM says "
                                 f"{listed[path].get(alg)}")
    components = len(sbom["components"]) - len(listed)
    return (f"{archive}: its SBOM names its {len(shipped)} programs with their hashes and "
            f"{components} runtime components with their notices")


def main(argv):
    if len(argv) < 2:
        sys.stderr.write("usage: tools/check_sbom.py ARCHIVE...\n")
        return 1
    for archive in argv[1:]:
        try:
            print(check(archive))
        except (OSError, ValueError, KeyError, IndexError, tarfile.TarError,
                zipfile.BadZipFile) as error:
            sys.stderr.write(f"tools/check_sbom.py: {archive}: {error}\n")
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
