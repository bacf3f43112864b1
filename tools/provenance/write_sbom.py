#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
"""Writes the CycloneDX 1.6 SBOM of an installed tree of the suite.

    write_sbom.py --components FILE --root DIR --output PATH --program NAME=PATH... [options]

Run by the install, after the programs were installed (and stripped, where the install strips),
so that the hashes are those of the files shipped. PATHs are relative to DIR. The components
are those tools/provenance/runtime_components.py found in the links.

Each runtime component is one Debian binary package. Its pedigree.ancestors are the Debian source
packages it was built from: first its own source package (property console_suite:debian:relation
"source"), then those its Built-Using field names ("built-using"); each ancestor's name and
version are the source package's, its purl pkg:deb/debian/<name>@<version>?arch=source.
tools/glibc_sources.py reads them back.

The time stamp is SOURCE_DATE_EPOCH where it is set, otherwise the release date given; the
serial number is derived from the rest of the document, so the same build gives the same bytes.
"""

import argparse
import datetime
import hashlib
import json
import os
import re
import sys
import uuid
from urllib.parse import quote

# Run from the source tree: no bytecode cache is written into it.
sys.dont_write_bytecode = True
from licences import combined  # noqa: E402  pylint: disable=wrong-import-position

# What the serial numbers are derived in; any fixed UUID would do.
SERIAL_NAMESPACE = uuid.UUID("6f1d0e52-29a4-4f4e-9c1b-4e2b8c0d5a17")
RELATION = "console_suite:debian:relation"


def fail(message):
    sys.stderr.write(f"write_sbom.py: {message}\n")
    sys.exit(1)


def purl(name, version, arch):
    """A Debian package's URL as the purl standard writes it, and packageurl-js writes it
    back: a name's "+" percent-encoded; a version's ":" (its epoch) and "+" as they are."""
    return f"pkg:deb/debian/{quote(name, safe='')}@{quote(version, safe=':+~')}?arch={arch}"


def properties(filenames, executable, archive, structured=False):
    """The file names and the classification every component carries, in the names of BSI
    TR-03183-2's taxonomy."""
    return [{"name": "bsi:component:filename", "value": name} for name in filenames] + [
        {
            "name": "bsi:component:executable",
            "value": "executable" if executable else "non-executable",
        },
        {"name": "bsi:component:archive", "value": "archive" if archive else "no archive"},
        {
            "name": "bsi:component:structured",
            "value": "structured" if structured else "unstructured",
        },
    ]


def organisation(text):
    """'Name <email>', as Debian writes a maintainer, as a CycloneDX organisation."""
    match = re.fullmatch(r"\s*(.*?)\s*<([^>]+)>\s*", text)
    if not match:
        return {"name": text.strip()}
    return {"name": match.group(1), "contact": [{"name": match.group(1), "email": match.group(2)}]}


def hashes(data):
    return [
        {"alg": "SHA-256", "content": hashlib.sha256(data).hexdigest()},
        {"alg": "SHA-512", "content": hashlib.sha512(data).hexdigest()},
    ]


def concluded(expression):
    return [{"expression": expression, "acknowledgement": "concluded"}]


def object_component(ref, file, entry):
    """An archive's member that the links took, with its licence and hashes. Where the archive
    holds several members of its name, each is a component of its own, named in its bom-ref
    and its console_suite:member property by which of them it is in the archive's order; where
    the link cannot tell which one it took, each is listed, with its description saying so."""
    several = "occurrence" in entry
    which = f"{entry['occurrence']} of {entry['of']}" if several else ""
    candidate = several and entry["candidate"]
    return {
        "type": "file",
        "bom-ref": f"{ref}#{file['path']}({entry['member']})"
        + (f"[{entry['occurrence']}]" if several else ""),
        "name": entry["member"],
        **(
            {
                "description": f"member {which} named {entry['member']}: the link took one of "
                "them, and its trace does not tell which, so each is listed"
            }
            if candidate
            else {}
        ),
        "licenses": concluded(entry["license"]),
        "hashes": [{"alg": alg, "content": entry[alg]} for alg in ("SHA-256", "SHA-512")],
        "properties": properties([entry["member"]], False, False)
        + ([{"name": "console_suite:member", "value": which}] if several else [])
        + ([{"name": "console_suite:member-taken", "value": "unknown"}] if candidate else [])
        + [{"name": "console_suite:source", "value": source} for source in entry["sources"]],
    }


def runtime_component(component):
    ref = purl(component["package"], component["version"], component["architecture"])

    def ancestor(name, version, relation):
        return dict(
            type="library",
            name=name,
            version=version,
            purl=purl(name, version, "source"),
            properties=[{"name": RELATION, "value": relation}],
        )

    ancestors = [ancestor(component["source"], component["source_version"], "source")]
    ancestors += [
        ancestor(used["name"], used["version"], "built-using") for used in component["built_using"]
    ]
    files = []
    for file in component["files"]:
        name = os.path.basename(file["path"])
        members = [entry for entry in file["objects"] if entry["member"]]
        # An object file's own source files; an archive's members, each a component of its own,
        # such as the C++ ABI library's objects in the WebAssembly libc++.a.
        sources = [
            source
            for entry in file["objects"]
            if not entry["member"]
            for source in entry["sources"]
        ]
        files.append(
            {
                "type": "file",
                "bom-ref": f"{ref}#{file['path']}",
                "name": name,
                "licenses": concluded(file["license"]),
                "hashes": [{"alg": alg, "content": file[alg]} for alg in ("SHA-256", "SHA-512")],
                "properties": properties([name], False, name.endswith(".a"))
                + [{"name": "console_suite:path", "value": file["path"]}]
                + [{"name": "console_suite:source", "value": source} for source in sources],
                **(
                    {"components": [object_component(ref, file, entry) for entry in members]}
                    if members
                    else {}
                ),
            }
        )
    names = [os.path.basename(file["path"]) for file in component["files"]]
    return {
        "type": "library",
        "bom-ref": ref,
        "supplier": {"name": "Debian"},
        "manufacturer": organisation(component["maintainer"]),
        "name": component["package"],
        "version": component["version"],
        "licenses": concluded(component["license"]),
        "purl": ref,
        # The package as Debian delivers it, its .deb, where the machine's apt lists name it.
        **(
            {"hashes": [{"alg": "SHA-256", "content": component["deb"]["SHA256"]}]}
            if component.get("deb")
            else {}
        ),
        "properties": properties(names, False, False)
        + (
            [{"name": "console_suite:debian:filename", "value": component["deb"]["Filename"]}]
            if component.get("deb")
            else []
        ),
        "components": files,
        "pedigree": {"ancestors": ancestors},
    }


def main():
    parser = argparse.ArgumentParser(description="Writes the SBOM of an installed tree.")
    for option in (
        "components",
        "root",
        "output",
        "name",
        "version",
        "description",
        "target",
        "archive",
        "source-archive",
        "vendor",
        "contact",
        "licence",
        "compiler-id",
        "cmake-version",
        "release-date",
    ):
        parser.add_argument("--" + option, required=True)
    parser.add_argument("--program", action="append", required=True, metavar="NAME=PATH")
    # What else the archive ships that a user runs, such as the WebAssembly launcher.
    parser.add_argument("--file", action="append", default=[], metavar="NAME=PATH")
    args = parser.parse_args()

    with open(args.components, encoding="utf-8") as stream:
        found = json.load(stream)
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    if epoch is not None and not epoch.isdigit():
        fail(f"SOURCE_DATE_EPOCH is not a number of seconds: '{epoch}'")
    utc = datetime.timezone.utc
    if epoch:
        try:
            when = datetime.datetime.fromtimestamp(int(epoch), utc)
        except (OverflowError, OSError, ValueError):
            fail(f"SOURCE_DATE_EPOCH is '{epoch}', after the year 9999")
    else:
        when = datetime.datetime.fromisoformat(args.release_date).replace(tzinfo=utc)

    vendor = {"name": args.vendor, "contact": [{"name": args.vendor, "email": args.contact}]}
    runtime = [runtime_component(component) for component in found["components"]]
    ref_of = {
        component["package"]: entry["bom-ref"]
        for component, entry in zip(found["components"], runtime)
    }

    def installed(pair):
        """NAME=PATH: the name, the path below the root, and the installed file's bytes."""
        name, _, path = pair.partition("=")
        full = os.path.join(args.root, path)
        if not os.path.isfile(full):
            fail(f"{full} is not installed")
        with open(full, "rb") as stream:
            return name, path, stream.read()

    programs, dependencies = [], []
    for pair in args.program:
        name, path, data = installed(pair)
        used = [component for component in found["components"] if name in component["programs"]]
        programs.append(
            {
                "type": "application",
                "bom-ref": f"program:{name}",
                "supplier": vendor,
                "manufacturer": vendor,
                "name": name,
                "version": args.version,
                "licenses": concluded(
                    combined([args.licence] + [component["license"] for component in used])
                ),
                "hashes": hashes(data),
                "properties": properties([os.path.basename(path)], True, False)
                + [{"name": "console_suite:path", "value": path}],
            }
        )
        dependencies.append(
            {
                "ref": f"program:{name}",
                "dependsOn": sorted(ref_of[component["package"]] for component in used),
            }
        )
    shipped = []
    for pair in args.file:
        name, path, data = installed(pair)
        shipped.append(
            {
                "type": "file",
                "bom-ref": f"file:{name}",
                "supplier": vendor,
                "manufacturer": vendor,
                "name": name,
                "version": args.version,
                "licenses": [{"expression": args.licence, "acknowledgement": "concluded"}],
                "hashes": hashes(data),
                "properties": properties([os.path.basename(path)], True, False)
                + [{"name": "console_suite:path", "value": path}],
            }
        )
        dependencies.append({"ref": f"file:{name}", "dependsOn": []})
    dependencies.insert(
        0, {"ref": args.name, "dependsOn": [entry["bom-ref"] for entry in programs + shipped]}
    )
    # What a runtime library depends on is not known here (its own package's dependencies are
    # not what the static programs carry): CycloneDX 1.6 says so by a ref without dependsOn,
    # which an empty list would deny, and by the composition below.
    dependencies += [{"ref": entry["bom-ref"]} for entry in runtime]

    compiler = found["compiler"]
    tool_name = {"GNU": "GCC", "Clang": "Clang"}.get(args.compiler_id, args.compiler_id)
    sbom = {
        "$schema": "http://cyclonedx.org/schema/bom-1.6.schema.json",
        "bomFormat": "CycloneDX",
        "specVersion": "1.6",
        "serialNumber": "",
        "version": 1,
        "metadata": {
            "timestamp": when.strftime("%Y-%m-%dT%H:%M:%SZ"),
            "lifecycles": [{"phase": "build"}],
            "tools": {
                "components": [
                    {
                        "type": "application",
                        "name": tool_name,
                        "version": compiler["version"],
                        "supplier": {"name": "Debian"},
                        "purl": purl(
                            compiler["package"], compiler["version"], compiler["architecture"]
                        ),
                        "description": "the C++ compiler, from the Debian package "
                        f"{compiler['package']}",
                    },
                    {
                        "type": "application",
                        "name": "CMake",
                        "version": args.cmake_version,
                        "description": "builds, installs and packs the programs and writes this "
                        "SBOM",
                    },
                ]
            },
            "authors": [{"name": args.vendor, "email": args.contact}],
            "manufacturer": vendor,
            "supplier": vendor,
            "component": {
                "type": "application",
                "bom-ref": args.name,
                "supplier": vendor,
                "manufacturer": vendor,
                "name": args.name,
                "version": args.version,
                "description": args.description,
                "licenses": [{"license": {"id": args.licence, "acknowledgement": "declared"}}],
                "externalReferences": [
                    {
                        "type": "source-distribution",
                        "url": args.source_archive,
                        "comment": "the source archive of the same release, beside this archive",
                    }
                ],
                # The archive, which holds this SBOM.
                "properties": properties([args.archive], False, True, structured=True),
            },
            "properties": [{"name": "console_suite:target", "value": args.target}],
        },
        "components": programs + shipped + runtime,
        "dependencies": dependencies,
        "compositions": [
            {
                "aggregate": "complete",
                "dependencies": [args.name] + [entry["bom-ref"] for entry in programs + shipped],
            },
            {"aggregate": "unknown", "dependencies": [entry["bom-ref"] for entry in runtime]},
        ],
    }
    canonical = json.dumps(sbom, sort_keys=True, separators=(",", ":"))
    sbom["serialNumber"] = f"urn:uuid:{uuid.uuid5(SERIAL_NAMESPACE, canonical)}"

    output = os.path.join(args.root, args.output)
    os.makedirs(os.path.dirname(output), exist_ok=True)
    with open(output, "w", encoding="utf-8") as stream:
        json.dump(sbom, stream, indent=2)
        stream.write("\n")
    # As the install gives the documentation, whatever the umask.
    os.chmod(output, 0o644)
    return 0


if __name__ == "__main__":
    sys.exit(main())
