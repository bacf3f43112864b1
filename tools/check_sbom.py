#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
"""Checks that an archive's SBOM tells the truth about the archive.

    tools/check_sbom.py ARCHIVE...

For each .tar.gz or .zip: it holds share/doc/console_suite/<archive name>.cdx.json, the same
bytes as the copy beside the archive; every program in bin/ is in the SBOM and every program
of the SBOM in bin/, with the SHA-256 and SHA-512 of the file as it is in the archive; every
runtime component has its copyright file in share/doc/console_suite/third-party/. One line for
each archive; the first fault ends the check with one line on standard error and status 1, a
fault of the SBOM named by its place, a JSON pointer such as /components/0/hashes. Validation
against the CycloneDX schema is tools/sbom/validate.mjs's.
"""

import gzip
import hashlib
import json
import os
import sys
import tarfile
import zipfile
import zlib

DOC = "share/doc/console_suite"


def members(archive):
    """{path below the archive's top folder: bytes} of its files."""
    files = {}
    try:
        if archive.endswith(".zip"):
            with zipfile.ZipFile(archive) as stream:
                for info in stream.infolist():
                    if not info.is_dir():
                        files[info.filename] = stream.read(info)
        elif archive.endswith(".tar.gz"):
            with tarfile.open(archive, "r:gz") as stream:
                for info in stream.getmembers():
                    if info.isfile():
                        files[info.name] = stream.extractfile(info).read()
        else:
            raise ValueError("neither a .tar.gz nor a .zip")
    except EOFError as error:
        raise ValueError("is truncated") from error
    except (tarfile.TarError, zipfile.BadZipFile, zlib.error, gzip.BadGzipFile) as error:
        kind = ".zip" if archive.endswith(".zip") else ".tar.gz"
        raise ValueError(f"is not a {kind}: {error}") from error
    if not files:
        raise ValueError("holds no files")
    names = {name: name.lstrip("./").split("/", 1) for name in files}
    for parts in names.values():
        if len(parts) == 1:
            raise ValueError(f"holds {parts[0]} at its top, not in a folder")
    if len({parts[0] for parts in names.values()}) != 1:
        raise ValueError("holds more than one top folder")
    return {names[name][1]: data for name, data in files.items()}


# The names JSON gives its types, for an SBOM's faults.
KINDS = {dict: "an object", list: "an array", str: "a string", bool: "a boolean",
         int: "a number", float: "a number", type(None): "null"}


def typed(node, pointer, kind):
    """node, which is at pointer in the SBOM and must be of that kind."""
    if not isinstance(node, kind):
        raise ValueError(f"its SBOM's {pointer} is {KINDS[type(node)]}, not {KINDS[kind]}")
    return node


def member(node, pointer, key, kind):
    """node[key], of that kind."""
    if key not in node:
        raise ValueError(f"its SBOM has no {pointer}/{key}")
    return typed(node[key], f"{pointer}/{key}", kind)


def objects(node, pointer, key, required=True):
    """(pointer, object) of each item of the array node[key]."""
    items = member(node, pointer, key, list) if required or key in node else []
    return [(f"{pointer}/{key}/{index}", typed(item, f"{pointer}/{key}/{index}", dict))
            for index, item in enumerate(items)]


def check(archive):
    base = os.path.basename(archive).removesuffix(".zip").removesuffix(".tar.gz")
    files = members(archive)
    name = f"{base}.cdx.json"
    if f"{DOC}/{name}" not in files:
        raise ValueError(f"lacks {DOC}/{name}")
    inside = files[f"{DOC}/{name}"]
    beside = os.path.join(os.path.dirname(archive), name)
    try:
        with open(beside, "rb") as stream:
            if stream.read() != inside:
                raise ValueError(f"holds another SBOM than {beside}")
    except OSError as error:
        raise ValueError(f"cannot read the SBOM beside it, {beside}: {error.strerror}") from error
    try:
        sbom = json.loads(inside)
    except ValueError as error:
        raise ValueError(f"its SBOM is not JSON: {error}") from error
    if not isinstance(sbom, dict):
        raise ValueError(f"its SBOM is {KINDS[type(sbom)]}, not an object")

    listed = {}
    components = objects(sbom, "", "components")
    for pointer, component in components:
        paths = []
        for where, prop in objects(component, pointer, "properties", required=False):
            if member(prop, where, "name", str) == "console_suite:path":
                paths.append(member(prop, where, "value", str))
        if member(component, pointer, "type", str) == "application":
            if len(paths) != 1:
                raise ValueError(f"its SBOM's {pointer} has {len(paths)} console_suite:path "
                                 "properties, not one")
            listed[paths[0]] = {member(h, where, "alg", str): member(h, where, "content", str)
                                for where, h in objects(component, pointer, "hashes")}
        else:
            name = member(component, pointer, "name", str)
            if f"{DOC}/third-party/copyright/{name}" not in files:
                raise ValueError(f"lacks the copyright file of {name}")
    shipped = sorted(path for path in files if path.startswith("bin/"))
    if sorted(listed) != shipped:
        raise ValueError(f"ships {shipped}, its SBOM lists {sorted(listed)}")
    for path in shipped:
        actual = {"SHA-256": hashlib.sha256(files[path]).hexdigest(),
                  "SHA-512": hashlib.sha512(files[path]).hexdigest()}
        for alg, digest in actual.items():
            if alg not in listed[path]:
                raise ValueError(f"{path}: its SBOM gives no {alg}")
            if listed[path][alg] != digest:
                raise ValueError(f"{path}: its {alg} is {digest}, the SBOM says "
                                 f"{listed[path][alg]}")
    return (f"{archive}: its SBOM names its {len(shipped)} programs with their hashes and "
            f"{len(components) - len(listed)} runtime components with their notices")


def main(argv):
    if len(argv) < 2:
        sys.stderr.write("usage: tools/check_sbom.py ARCHIVE...\n")
        return 1
    for archive in argv[1:]:
        try:
            print(check(archive))
        except OSError as error:
            sys.stderr.write(f"tools/check_sbom.py: {archive}: {error.strerror or error}\n")
            return 1
        except ValueError as error:
            sys.stderr.write(f"tools/check_sbom.py: {archive}: {error}\n")
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
