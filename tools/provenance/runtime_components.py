#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
"""Finds the Debian packages whose code the programs carry, and writes their notices.

    runtime_components.py OUT_DIR COMPILER PROGRAM=RECORD...

Each RECORD lists the runtime files one program's link used, and the members it took of each
archive (tools/provenance/link_inputs.py). Each file is
mapped to the package that installed it (dpkg-query -S), and each package to its version, its
source package and, for the cross libraries, the source packages its Built-Using field names
(dpkg-query -W). A licence expression comes from tools/provenance/licences.py, keyed by source
package.
OUT_DIR gets:
  components.json    what tools/provenance/write_sbom.py needs: the components, the files and programs of
                     each, and the compiler's package
  notices/README     the summary: component, version, licence, the programs that contain it
  notices/copyright/ each package's Debian copyright file, which holds the notices
  notices/licenses/  the full texts from /usr/share/common-licenses that the expressions name
                     (tools/provenance/licences.py)
A file no package owns, or a source package the table does not know, fails with its name.
"""

import hashlib
import json
import os
import re
import shutil
import subprocess
import sys

# Run from the source tree: no bytecode cache is written into it.
sys.dont_write_bytecode = True
from licences import COMMON_LICENSES, common_texts, expression_of

FIELDS = ["Package", "Architecture", "Version", "source:Package", "source:Version", "Built-Using",
          "Maintainer"]


def fail(message):
    # A path's bytes that are no UTF-8 are shown as \xNN.
    shown = message.encode("utf-8", "surrogateescape").decode("utf-8", "backslashreplace")
    sys.stderr.write(f"runtime_components.py: {shown}\n")
    sys.exit(1)


def query(args):
    return subprocess.run(["dpkg-query"] + args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                          text=True, check=False).stdout


def candidates(path):
    """The names dpkg may know a file by: the file itself first, then the path as the link named
    it, each also on the other side of the merged /usr (/lib and /usr/lib are one folder)."""
    names = []
    for name in (os.path.realpath(path), os.path.normpath(path)):
        names.append(name)
        if name.startswith("/usr/"):
            names.append(name[len("/usr"):])
        else:
            names.append("/usr" + name)
    return list(dict.fromkeys(names))


def owners(paths):
    """The package (as "name" or "name:arch") that installed each path."""
    wanted = {path: candidates(path) for path in paths}
    names = sorted({name for names in wanted.values() for name in names})
    owner_of = {}
    for line in query(["-S"] + names).splitlines():
        if line.startswith("diversion by ") or ": " not in line:
            continue
        packages, name = line.rsplit(": ", 1)
        owner_of.setdefault(name, packages.split(", ")[0])
    found = {}
    for path, names in wanted.items():
        owner = next((owner_of[name] for name in names if name in owner_of), None)
        if owner is None:
            fail(f"no Debian package owns {path}, which the link used")
        found[path] = owner
    return found


def describe(packages):
    fmt = "\t".join("${" + field + "}" for field in FIELDS) + "\n"
    described = {}
    for line in query(["-W", "-f", fmt] + packages).splitlines():
        values = dict(zip(FIELDS, line.split("\t")))
        built_using = []
        for entry in filter(None, (item.strip() for item in values["Built-Using"].split(","))):
            match = re.fullmatch(r"(\S+) \(= (\S+)\)", entry)
            if not match:
                fail(f"cannot read Built-Using entry '{entry}' of {values['Package']}")
            built_using.append({"name": match.group(1), "version": match.group(2)})
        described[values["Package"]] = {
            "package": values["Package"],
            "architecture": values["Architecture"],
            "version": values["Version"],
            "source": values["source:Package"],
            "source_version": values["source:Version"],
            "built_using": built_using,
            "maintainer": values["Maintainer"],
        }
    return described


def licence_of(source):
    expression = expression_of(source)
    if expression is None:
        fail(f"no licence is known for the Debian source package {source}: add it to "
             "tools/provenance/licences.py")
    return expression, common_texts(expression)


def digests(path):
    with open(path, "rb") as stream:
        data = stream.read()
    return {"SHA-256": hashlib.sha256(data).hexdigest(),
            "SHA-512": hashlib.sha512(data).hexdigest()}


def summary(components):
    rows = [("component", "version", "Debian source", "licence (SPDX)", "programs")]
    for component in components:
        rows.append((component["package"], component["version"],
                     f"{component['source']} {component['source_version']}",
                     component["license"], ", ".join(component["programs"])))
    widths = [max(len(row[column]) for row in rows) for column in range(4)]
    table = "\n".join("  ".join(value.ljust(width) for value, width in zip(row, widths)) + "  " +
                      row[4] for row in rows)
    return (
        "Third-party code in these programs\n"
        "\n"
        "The programs are linked statically: each one carries the parts of the runtime libraries\n"
        "below that it uses, as the link found them. The copyright notices and the terms of each\n"
        "component are in copyright/<component>, its Debian copyright file. Every licence the\n"
        "expressions below name has its full text here: in licenses/, for those whose text\n"
        "Debian keeps in /usr/share/common-licenses, or in the component's copyright file. The\n"
        "copyright files also name licences of parts of their packages that the programs do not\n"
        "contain, whose texts are not here. The SBOM beside this folder lists the same\n"
        "components, with their files and the source packages they were built from.\n"
        "\n" + table + "\n")


def main(argv):
    if len(argv) < 4:
        fail("usage: runtime_components.py OUT_DIR COMPILER PROGRAM=RECORD...")
    out_dir, compiler = argv[1], argv[2]
    # One file may reach the links by several names (/lib and /usr/lib, a symbolic link): it is
    # counted once, by the first name.
    used_by, name_of, members_of = {}, {}, {}
    for pair in argv[3:]:
        program, _, record = pair.partition("=")
        try:
            with open(record, encoding="ascii") as stream:
                taken = json.load(stream)
        except (OSError, ValueError) as error:
            fail(f"the link of {program} recorded nothing: {error}")
        for path, members in taken.items():
            path = name_of.setdefault(os.path.realpath(path), path)
            used_by.setdefault(path, set()).add(program)
            members_of.setdefault(path, set()).update(members)

    owner = owners(sorted(used_by) + [compiler])
    compiler_package = owner.pop(compiler)
    described = describe(sorted(set(owner.values()) | {compiler_package}))

    components = {}
    for path in sorted(used_by):
        package = owner[path].split(":")[0]
        if package not in described:
            fail(f"dpkg-query does not describe {owner[path]}, which owns {path}")
        component = components.setdefault(package, dict(described[package], files=[],
                                                        programs=set()))
        component["files"].append(dict(path=path, members=sorted(members_of[path]),
                                       **digests(path)))
        component["programs"] |= used_by[path]

    notices = os.path.join(out_dir, "notices")
    # The folder is this script's alone: written anew, so that a package no longer linked leaves
    # no notice behind.
    shutil.rmtree(notices, ignore_errors=True)
    os.makedirs(os.path.join(notices, "copyright"))
    os.makedirs(os.path.join(notices, "licenses"))
    texts = set()
    for component in components.values():
        component["programs"] = sorted(component["programs"])
        component["license"], more = licence_of(component["source"])
        texts.update(more)
        copyright_file = f"/usr/share/doc/{component['package']}/copyright"
        if not os.path.isfile(copyright_file):
            fail(f"{component['package']} has no {copyright_file}")
        shutil.copyfile(copyright_file, os.path.join(notices, "copyright", component["package"]))
    for text in sorted(texts):
        shutil.copyfile(os.path.join(COMMON_LICENSES, text),
                        os.path.join(notices, "licenses", text))
    ordered = [components[name] for name in sorted(components)]
    with open(os.path.join(notices, "README"), "w", encoding="utf-8") as stream:
        stream.write(summary(ordered))

    with open(os.path.join(out_dir, "components.json"), "w", encoding="utf-8") as stream:
        json.dump({"compiler": described[compiler_package.split(":")[0]], "components": ordered},
                  stream, indent=2, sort_keys=True)
        stream.write("\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
