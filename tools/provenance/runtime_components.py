#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
"""Finds the Debian packages whose code the programs carry, and writes their notices.

    runtime_components.py OUT_DIR COMPILER [--dwarfdump=TOOL] [--apt-cache=DIR]
                          [--source-cache=DIR] PROGRAM=RECORD...
    runtime_components.py --licences --dwarfdump=TOOL [--source-index=FILE] [--built-using=FIELD]
                          COPYRIGHT SOURCE VERSION FILE [MEMBER...]

Each RECORD lists the runtime files one program's link used, and the members it took of each
archive (tools/provenance/link_inputs.py): a member whose name the archive holds more than once
is the Nth of them, each such member an object of its own with its own hashes and source, or,
where the link could not tell which it took, each of them, marked as one the link may have
taken. Each file is mapped to the package that installed it
(dpkg-query -S), and each package to its version, its source package and, for the cross
libraries, the source packages its Built-Using field names (dpkg-query -W). Where the package's
copyright file is machine-readable, each object the links took (a member, or an object file) has
the licence of its source file's stanza there: the source file is the one its debug information
names (TOOL, llvm-dwarfdump, reads it), or for the few objects that have none, the one
tools/provenance/licences.py names. Where it is prose (glibc's, GCC's), the licence is the one
the object's source file states in its header, in the source tree Debian ships
(tools/provenance/source_tree.py).
Each package's .deb digest comes from the machine's apt lists; apt-cache builds its cache of them
in DIR, where other builds that share DIR find it, rather than anew each time where the machine
keeps none (as Debian's container images do): seconds a build.
--source-cache=DIR keeps the index of GCC's and glibc's sources in DIR rather than in
${XDG_CACHE_HOME:-~/.cache}/console_suite/source-licences.
OUT_DIR gets:
  components.json    what tools/provenance/write_sbom.py needs: the components, the files and
                     objects of each with their licences and hashes, the programs of each, and
                     the compiler's package; and the licence of them all, which the RPM package
                     names
  notices/README     the summary: component, version, licence, the programs that contain it, and
                     the licence of each object where the copyright file tells them apart
  notices/copyright/ each package's Debian copyright file, which holds the notices
  notices/licenses/  the full text of every licence the expressions name
A file no package owns, a source package whose source tree the table does not know, an object
whose source no stanza covers, that names no source, whose source file is not found or names no
licence known, or a licence without a text, fails with its name.

The second form prints the source file and licence of each MEMBER of FILE (or of the object
FILE), as the first form finds them, for a package of that copyright file and source version
(and Built-Using field); --source-index reads a source tree's index from FILE.
"""

import hashlib
import json
import os
import posixpath
import re
import shutil
import subprocess
import sys

# Run from the source tree: no bytecode cache is written into it.
sys.dont_write_bytecode = True
import copyright as dep5  # noqa: E402
import source_tree  # noqa: E402
from licences import (  # noqa: E402
    COMMON_LICENSES,
    COMMON_TEXTS,
    EMPTY_OBJECTS,
    EXCEPTION_OF,
    HEADER_TEXTS,
    PROSE_TEXTS,
    SOURCE_TEXTS,
    combined,
    extra_terms,
    identifiers,
    prose_tree,
    spdx,
    text_file,
    unnamed_source,
)

FIELDS = [
    "Package",
    "Architecture",
    "Version",
    "source:Package",
    "source:Version",
    "Built-Using",
    "Maintainer",
]


def fail(message):
    # A path's bytes that are no UTF-8 are shown as \xNN.
    shown = message.encode("utf-8", "surrogateescape").decode("utf-8", "backslashreplace")
    sys.stderr.write(f"runtime_components.py: {shown}\n")
    sys.exit(1)


def query(args):
    return subprocess.run(
        ["dpkg-query"] + args,
        stdout=subprocess.PIPE,
        stderr=subprocess.DEVNULL,
        text=True,
        check=False,
    ).stdout


def candidates(path):
    """The names dpkg may know a file by: the file itself first, then the path as the link named
    it, each also on the other side of the merged /usr (/lib and /usr/lib are one folder)."""
    names = []
    for name in (os.path.realpath(path), os.path.normpath(path)):
        names.append(name)
        if name.startswith("/usr/"):
            names.append(name[len("/usr") :])
        else:
            names.append("/usr" + name)
    return list(dict.fromkeys(names))


def unpacked(path):
    """The record of the package whose unpacked tree holds path (tools/debian_runtimes.py glibc:
    TREE beside TREE.deb.json), which dpkg's database does not know; None where none holds it.
    ValueError where the record cannot be read or the file is not as the package's .deb holds
    it."""
    real = os.path.realpath(path)
    tree = os.path.dirname(real)
    while os.path.dirname(tree) != tree:
        kept = tree + ".deb.json"
        if os.path.isfile(kept) and os.path.isfile(os.path.join(tree, "DEBIAN", "control")):
            try:
                with open(kept, encoding="utf-8") as stream:
                    record = json.load(stream)
            except (OSError, ValueError) as error:
                raise ValueError(f"cannot read {kept}: {error}") from error
            name = "/" + os.path.relpath(real, tree)
            with open(real, "rb") as stream:
                digest = hashlib.sha256(stream.read()).hexdigest()
            if record["files"].get(name) != digest:
                raise ValueError(
                    f"{path} is not the {name} of {record['package']} {record['version']}'s .deb"
                )
            return dict(record, tree=tree)
        tree = os.path.dirname(tree)
    return None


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


# What describe gives of a package, which an unpacked package's record holds too.
DESCRIBED = (
    "package",
    "architecture",
    "version",
    "source",
    "source_version",
    "built_using",
    "maintainer",
)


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


def deb_digests(components, cache=None):
    """For each component, the SHA-256 of its package's .deb as the machine's apt lists give it,
    and its name there; None where they hold no such version (an archive that has moved on, lists
    removed). One apt-cache for them all: each loads the whole cache, seconds a time where it
    builds it, which it keeps in the folder cache where one is given. apt checks a kept cache
    against the lists and writes a new one by renaming, so builds may share the folder."""

    def key(package, architecture, version):
        return package, "" if architecture in ("all", "") else architecture, version

    wanted = [key(c["package"], c["architecture"], c["version"]) for c in components]
    names = [f"{p}:{a}={v}" if a else f"{p}={v}" for p, a, v in wanted]
    options = []
    if cache:
        os.makedirs(cache, exist_ok=True)
        options = [
            "-o",
            f"Dir::Cache::pkgcache={os.path.abspath(cache)}/pkgcache.bin",
            "-o",
            f"Dir::Cache::srcpkgcache={os.path.abspath(cache)}/srcpkgcache.bin",
        ]
    shown = (
        subprocess.run(
            ["apt-cache", *options, "show", "--no-all-versions", *names],
            stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL,
            text=True,
            check=False,
        )
        if names and shutil.which("apt-cache")
        else None
    )
    found = {}
    for stanza in shown.stdout.split("\n\n") if shown and shown.returncode == 0 else []:
        fields = dict(
            re.findall(r"^(Package|Architecture|Version|SHA256|Filename): (\S+)$", stanza, re.M)
        )
        if {"Package", "Version", "SHA256"} <= fields.keys():
            found[key(fields["Package"], fields.get("Architecture", ""), fields["Version"])] = {
                name: fields[name] for name in ("SHA256", "Filename") if name in fields
            }
    return [found.get(k) for k in wanted]


TREES = {}


def tree_of_index(index, label):
    """One SourceTree of each index (named by label), for every component built from it."""
    if label not in TREES:
        TREES[label] = source_tree.SourceTree(index, label)
    return TREES[label]


class ProseClassifier:
    """The licence of each object of a package whose copyright file is prose, from the licence
    header of its source file in the source tree it was built from (source_tree.py)."""

    def __init__(self, package, source, version, built_using, index_file=None):
        self.package = package
        found = prose_tree(source, built_using)
        if found is None:
            fail(
                f"no source tree is known for the Debian source package {source}: add it to "
                "tools/provenance/licences.py"
            )
        tree, tree_version = found
        # Built from the tree itself (libc6-dev of glibc), not one its Built-Using names (a cross
        # toolchain's glibc, whose source no archive holds): glibc's index is then of that very
        # version (source_tree.cached_index), else of the installed source's, whose upstream
        # version must match. GCC's is always the installed one's.
        own = tree_version is None and tree == "glibc" and not index_file
        tree_version = tree_version or version
        try:
            index = (
                source_tree.read_index(index_file)
                if index_file
                else source_tree.cached_index(tree, tree_version if own else None)
            )
        except source_tree.Failure as error:
            fail(str(error))
        if (
            index["version"] != tree_version
            if own
            else upstream_version(index["version"]) != upstream_version(tree_version)
        ):
            fail(
                f"{package} was built from {tree} {tree_version}, but the source read is of "
                f"{tree} {index['version']}"
            )
        self.label = index_file or f"the source of {tree} {index['version']}"
        self.tree_name = re.sub(r"-[0-9]+$", "", tree)
        self.tree = tree_of_index(index, self.label)
        # Each identifier the headers name -> the source files whose headers name it.
        self.sources_of = {}

    def objects(self, path, members):
        found = []
        for member, _, body, entry in occurrences(path, members):
            shown = f"{path}({member})" if member else path
            name = member or os.path.basename(path)
            tiers = self.tree.candidates(os.path.basename(path), name, body)
            if not tiers:
                fail(f"{shown}: no source file it may be made from is in {self.label}")
            licences, empty, headed = {}, [], {}
            try:
                for sources in tiers:
                    for source in sources:
                        try:
                            stated = self.tree.licence(source, shown)
                        except source_tree.NoLicence as error:
                            empty.append(error)
                            continue
                        licences[source] = combined(expression for expression, _ in stated)
                        for expression, where in stated:
                            for identifier in identifiers(expression):
                                headed.setdefault(identifier, set()).add(where)
                    if licences:
                        break
            except source_tree.Failure as error:
                fail(str(error))
            sources = tiers[0]
            if not licences and source_tree.holds_nothing(body):
                # An object of no code or data, from a file of no licence (riscv64's crti.S):
                # it carries nothing, and is under what its package as a whole is.
                licences = {source: EMPTY_OBJECTS[self.tree_name] for source in sources}
            if not licences:
                fail(str(empty[0]))
            # A file of no licence stands for another folder's variant, which holds the code.
            sources = sorted(licences)
            differ = sorted(set(licences.values()))
            if len(differ) > 1:
                first = next(s for s in sources if licences[s] == differ[0])
                second = next(s for s in sources if licences[s] == differ[1])
                fail(
                    f"{shown}: it may be made from {first} ({differ[0]}) or {second} "
                    f"({differ[1]}), whose licences differ"
                )
            for identifier, where in headed.items():
                self.sources_of.setdefault(identifier, set()).update(where)
            entry.update(sources=sources, license=differ[0], **digests(body))
            found.append(entry)
        return found

    def texts(self, identifier):
        if identifier not in HEADER_TEXTS:
            return []
        texts = self.tree.header_text(identifier, sorted(self.sources_of.get(identifier, ())))
        return [
            f"{identifier}, as {source} of {self.label} states it:\n\n{text}\n"
            for text, source in sorted((texts or {}).items(), key=lambda item: item[1])
        ]


def digests(data):
    return {
        "SHA-256": hashlib.sha256(data).hexdigest(),
        "SHA-512": hashlib.sha512(data).hexdigest(),
    }


def archive_members(path):
    """The members of an ar archive: name -> the bytes of each member of that name."""
    with open(path, "rb") as stream:
        data = stream.read()
    if not data.startswith(b"!<arch>\n"):
        return {}
    members, names, offset = {}, b"", 8
    while offset + 60 <= len(data):
        header = data[offset : offset + 60]
        name, size = header[:16].decode("ascii", "replace").rstrip(), int(header[48:58])
        body = data[offset + 60 : offset + 60 + size]
        offset += 60 + size + size % 2
        if name == "//":
            names = body
            continue
        if name in ("/", "/SYM64/"):
            continue
        if name.startswith("#1/"):
            # BSD's: the name leads the body.
            length = int(name[3:])
            name, body = (
                body[:length].rstrip(b"\0").decode("utf-8", "surrogateescape"),
                body[length:],
            )
        elif name.startswith("/") and name[1:].isdigit():
            start = int(name[1:])
            name = names[start : names.index(b"/\n", start)].decode("utf-8", "surrogateescape")
        else:
            name = name.removesuffix("/")
        members.setdefault(name, []).append(body)
    return members


def occurrences(path, members):
    """(name, N, bytes, entry) of each member the links took of the archive at path: N is which
    of the members of that name it is, in the archive's order, and entry says it where the
    archive holds several, or that the link may have taken any of them (N 0 in the record); of
    the object file at path itself where members is empty, (None, 1, bytes, entry)."""
    if not members:
        with open(path, "rb") as stream:
            return [(None, 1, stream.read(), {"member": None})]
    held, found = archive_members(path), []
    for name, number in members:
        if name not in held:
            fail(f"{path}({name}): the archive holds no such member")
        several = len(held[name]) > 1
        if number is not None and not (several and 0 <= number <= len(held[name])):
            fail(f"{path}({name}): the archive holds no {number}th member of that name")
        if number is None and several:
            fail(f"{path}({name}): the archive holds {len(held[name])} of that name")
        for which in range(1, len(held[name]) + 1) if number == 0 else [number or 1]:
            entry = {"member": name}
            if several:
                entry.update(occurrence=which, of=len(held[name]), candidate=number == 0)
            found.append((name, which, held[name][which - 1], entry))
    return found


def shown_object(file, entry):
    """An object as the notices show it: "libmingwex.a(strtof.o)", with which of the members
    of its name it is where the archive holds several."""
    name = os.path.basename(file["path"])
    if not entry["member"]:
        return name
    if "occurrence" not in entry:
        return f"{name}({entry['member']})"
    which = f"member {entry['occurrence']} of the {entry['of']} of that name"
    if entry["candidate"]:
        which += ", or another of them: the link does not tell"
    return f"{name}({entry['member']}, {which})"


def upstream_version(version):
    """A Debian version's upstream part: no epoch, no Debian revision."""
    return version.split(":", 1)[-1].rsplit("-", 1)[0]


def compile_units(dwarfdump, paths):
    """The source files the debug information of each object names, by (file, member or None,
    N): the Nth member of that name, in the archive's order, as llvm-dwarfdump lists them."""
    if not dwarfdump:
        fail(
            "reading which source files the objects were made from needs llvm-dwarfdump "
            "(Debian's llvm): set SUITE_DWARFDUMP_EXECUTABLE"
        )
    try:
        result = subprocess.run(
            [dwarfdump, "--debug-info", "--recurse-depth=0", "--"] + paths,
            stdout=subprocess.PIPE,
            stderr=subprocess.PIPE,
            check=False,
            text=True,
            errors="surrogateescape",
        )
    except OSError as error:
        fail(f"cannot run {dwarfdump}: {error.strerror}")
    if result.returncode != 0:
        fail(
            f"{dwarfdump} cannot read {' '.join(paths)}: "
            f"{(result.stderr.strip() or 'no message').splitlines()[0]}"
        )
    units, key, unit, seen = {}, None, None, {}
    for line in result.stdout.splitlines():
        heading = re.fullmatch(r"(.*):\s+file format \S.*", line)
        if heading:
            whole = heading.group(1)
            path = next(
                (
                    path
                    for path in paths
                    if whole == path or (whole.startswith(path + "(") and whole.endswith(")"))
                ),
                None,
            )
            key = (path, whole[len(path) + 1 : -1] if path != whole else None) if path else None
            if key:
                seen[key] = seen.get(key, 0) + 1
                key = (*key, seen[key])
                units.setdefault(key, [])
            continue
        if "DW_TAG_compile_unit" in line and key:
            unit = {}
            units[key].append(unit)
            continue
        attribute = re.match(r"\s+(DW_AT_name|DW_AT_comp_dir)\s+\(\"(.*)\"\)$", line)
        if attribute and unit is not None and key:
            unit.setdefault(attribute.group(1), attribute.group(2))
    return units


def source_path(unit, source, version):
    """A compile unit's source file, from the top of the package's source tree, or None."""
    name = unit.get("DW_AT_name")
    if not name:
        return None
    whole = posixpath.normpath(posixpath.join(unit.get("DW_AT_comp_dir", "."), name))
    # Debian builds in /build/<any>/<source>-<upstream version>/, unless the build maps it away.
    top = f"/{source}-{upstream_version(version)}/"
    if top in whole:
        return whole.split(top, 1)[1]
    path = posixpath.normpath(name)
    return None if name.startswith("/") or path.startswith("..") else path


class Classifier:
    """The licence of each object of one package whose copyright file is machine-readable."""

    def __init__(self, copyright_file, package, source, version):
        try:
            self.copyright = dep5.read(copyright_file)
        except OSError as error:
            fail(f"cannot read {copyright_file}: {error.strerror}")
        self.copyright_file, self.package = copyright_file, package
        self.source, self.version = source, version
        # Each identifier not in common-licenses -> the copyright file's names that give its text.
        self.text_names = {}

    def licence(self, source_file, shown):
        stanza = self.copyright.covering(source_file)
        if stanza is None:
            fail(
                f"{shown}: its source file {source_file} is in no Files stanza of "
                f"{self.copyright_file}"
            )
        for name in re.split(r"\s+(?:and|or|with)\s+", stanza.licence, flags=re.I):
            for identifier in identifiers(spdx(name, self.source)):
                if identifier not in COMMON_TEXTS:
                    self.text_names.setdefault(identifier, set()).add(
                        EXCEPTION_OF.get(identifier, name)
                    )
        return combined([spdx(stanza.licence, self.source)] + extra_terms(self.source, source_file))

    def objects(self, dwarfdump, path, members):
        """Each object with its source files, licence and hashes: members of the archive at
        path, or the object file at path itself."""
        units = compile_units(dwarfdump, [path])
        found = []
        for member, number, body, entry in occurrences(path, members):
            shown = f"{path}({member})" if member else path
            sources = sorted(
                {
                    source
                    for source in (
                        source_path(unit, self.source, self.version)
                        for unit in units.get((path, member, number), [])
                    )
                    if source
                }
            )
            if not sources and member:
                named = unnamed_source(self.source, os.path.basename(path), member)
                sources = [named] if named else []
            if not sources:
                fail(
                    f"{shown}: its debug information names no source file, so no stanza of "
                    f"{self.copyright_file} can be found for it: name its source in "
                    "tools/provenance/licences.py"
                )
            entry.update(
                sources=sources,
                license=combined(self.licence(source, shown) for source in sources),
                **digests(body),
            )
            found.append(entry)
        return found

    def texts(self, identifier):
        """The texts of an identifier, each headed by where the copyright file gives it."""
        parts = []
        for name in sorted(self.text_names.get(identifier, ())):
            for patterns, text in self.copyright.texts(name):
                where = f"Files: {' '.join(patterns)}" if patterns else f"License: {name}"
                parts.append(
                    f"{identifier}, as the Debian copyright file of {self.package} "
                    f"gives it ({where}):\n\n{text}\n"
                )
        return parts


def prose_text(identifier, copyright_files):
    """An identifier's text as a prose copyright file holds it, or None: from its first line to
    the end of the paragraph of its last phrase, however the lines are broken."""
    first, last = (r"\s+".join(map(re.escape, words.split())) for words in PROSE_TEXTS[identifier])
    pattern = re.compile(f"^{first}$.*?{last}.*?(?=\n\\s*\n|\\Z)", re.M | re.S)
    for copyright_file in copyright_files:
        with open(copyright_file, encoding="utf-8", errors="replace") as stream:
            match = pattern.search(stream.read())
        if match:
            return match.group(0).rstrip() + "\n"
    return None


def summary(components):
    rows = [("component", "version", "Debian source", "licence (SPDX)", "programs")]
    for component in components:
        rows.append(
            (
                component["package"],
                component["version"],
                f"{component['source']} {component['source_version']}",
                component["license"],
                ", ".join(component["programs"]),
            )
        )
    widths = [max(len(row[column]) for row in rows) for column in range(4)]
    table = "\n".join(
        "  ".join(value.ljust(width) for value, width in zip(row, widths)) + "  " + row[4]
        for row in rows
    )
    # Where a copyright file tells its files' licences apart, the licence of each object.
    detail = []
    for component in components:
        detail.append(f"\n{component['package']}:\n")
        by_licence = {}
        for file in component["files"]:
            for entry in file["objects"]:
                by_licence.setdefault(entry["license"], []).append(shown_object(file, entry))
        for licence in sorted(by_licence):
            detail.append(f"  {licence}:\n")
            detail.extend(f"    {shown}\n" for shown in by_licence[licence])
    return (
        "Third-party code in these programs\n"
        "\n"
        "The programs are linked statically: each one carries the parts of the runtime libraries\n"
        "below that it uses, as the link found them. The copyright notices and the terms of each\n"
        "component are in copyright/<component>, its Debian copyright file. Every licence the\n"
        "expressions below name has its full text in licenses/, under its identifier or, for\n"
        "those whose text Debian keeps in /usr/share/common-licenses, under that file's name.\n"
        "The copyright files also name licences of parts of their packages that the programs do\n"
        "not contain, whose texts are not here. The SBOM beside this folder lists the same\n"
        "components, with their files, the objects the links took and the source packages they\n"
        "were built from.\n"
        "\n"
        + table
        + "\n"
        + (
            ""
            if not detail
            else "\nThe licence of each object the links took, from its source file: its stanza "
            "where the\ncomponent's copyright file gives each file's, else the file's own licence "
            "header in the\nDebian source package it was built from:\n" + "".join(detail)
        )
    )


def objects_of(file, members, classifier, dwarfdump):
    if isinstance(classifier, ProseClassifier):
        return classifier.objects(file["path"], members)
    return classifier.objects(dwarfdump, file["path"], members)


def installed_source_text(identifier):
    """The text of identifier in a source tree installed in /usr/src whose source package
    SOURCE_TEXTS names, in name order; None without one."""
    pattern = SOURCE_TEXTS[identifier][0]
    try:
        sources = sorted(name for name in os.listdir("/usr/src") if re.fullmatch(pattern, name))
    except OSError:
        return None
    for source in sources:
        try:
            text = source_tree.cached_index(source).get("texts", {}).get(identifier)
        except source_tree.Failure:
            continue
        if text:
            return text
    return None


def write_texts(notices, components, classifiers):
    """licenses/: the text of every identifier the components' expressions name."""
    wanted = {}
    for component in components:
        for identifier in identifiers(component["license"]):
            wanted.setdefault(identifier, []).append(component)
    for identifier, naming in sorted(wanted.items()):
        target = os.path.join(notices, "licenses", text_file(identifier))
        if identifier in COMMON_TEXTS:
            shutil.copyfile(os.path.join(COMMON_LICENSES, COMMON_TEXTS[identifier]), target)
            continue
        if identifier in PROSE_TEXTS:
            text = prose_text(identifier, [component["copyright_file"] for component in naming])
        else:
            text = "\n".join(
                part
                for component in naming
                for part in classifiers[component["package"]].texts(identifier)
            )
        if not text and identifier in SOURCE_TEXTS:
            # A text the source tree of another component holds.
            text = next(
                (
                    classifier.tree.texts[identifier]
                    for classifier in classifiers.values()
                    if isinstance(classifier, ProseClassifier)
                    and identifier in classifier.tree.texts
                ),
                None,
            )
        if not text and identifier in SOURCE_TEXTS:
            # Or of a tree no component was built from (WebAssembly's libc++ names BSL-1.0 and
            # links nothing of GCC's), installed on this machine.
            text = installed_source_text(identifier)
        if not text:
            fail(
                f"no text of {identifier} is in the copyright file of "
                f"{', '.join(component['package'] for component in naming)}"
                + (
                    f", nor in the source tree of a component or an installed one "
                    f"({SOURCE_TEXTS[identifier][1]})"
                    if identifier in SOURCE_TEXTS
                    else ""
                )
            )
        with open(target, "w", encoding="utf-8") as stream:
            stream.write(text)


def licences_mode(args, dwarfdump, index_file, built_using):
    """The second form: each object's source files and licence."""
    if len(args) < 4:
        fail(
            "usage: runtime_components.py --licences --dwarfdump=TOOL [--source-index=FILE] "
            "[--built-using=FIELD] COPYRIGHT SOURCE VERSION FILE [MEMBER...]"
        )
    copyright_file, source, version, path = args[:4]
    classifier = Classifier(copyright_file, os.path.basename(copyright_file), source, version)
    if classifier.copyright is None:
        used = [
            {"name": name, "version": used_version}
            for name, used_version in re.findall(r"(\S+) \(= (\S+)\)", built_using or "")
        ]
        # /usr/share/doc/<package>/copyright
        package = os.path.basename(os.path.dirname(os.path.abspath(copyright_file)))
        classifier = ProseClassifier(package, source, version, used, index_file)
    # A name the archive holds several times: each of them.
    held = archive_members(path) if args[4:] else {}
    members = [
        (name, 0 if len(held.get(name, [])) > 1 else None) for name in dict.fromkeys(args[4:])
    ]
    for entry in objects_of({"path": path}, members, classifier, dwarfdump):
        shown = entry["member"] or os.path.basename(path)
        if "occurrence" in entry:
            shown += f" (member {entry['occurrence']} of the {entry['of']} of that name)"
        print(f"{shown}\t{' '.join(entry['sources'])}\t{entry['license']}")
    return 0


def main(argv):
    def option(name):
        return next((arg[len(name) :] for arg in argv[1:] if arg.startswith(name)), None)

    named = ("--dwarfdump=", "--apt-cache=", "--source-index=", "--built-using=", "--source-cache=")
    args = [arg for arg in argv[1:] if not arg.startswith(named)]
    dwarfdump, apt_cache = option("--dwarfdump="), option("--apt-cache=")
    source_tree.CACHE = option("--source-cache=")
    if args[:1] == ["--licences"]:
        return licences_mode(
            args[1:], dwarfdump, option("--source-index="), option("--built-using=")
        )
    if len(args) < 3:
        fail(
            "usage: runtime_components.py OUT_DIR COMPILER [--dwarfdump=TOOL] [--apt-cache=DIR] "
            "[--source-cache=DIR] PROGRAM=RECORD..."
        )
    out_dir, compiler = args[0], args[1]
    # One file may reach the links by several names (/lib and /usr/lib, a symbolic link): it is
    # counted once, by the first name.
    used_by, name_of, members_of = {}, {}, {}
    for pair in args[2:]:
        program, _, record = pair.partition("=")
        try:
            with open(record, encoding="ascii") as stream:
                taken = json.load(stream)
        except (OSError, ValueError) as error:
            fail(f"the link of {program} recorded nothing: {error}")
        for path, members in taken.items():
            path = name_of.setdefault(os.path.realpath(path), path)
            used_by.setdefault(path, set()).add(program)
            # A member is its name, or [name, N] where the archive holds several of that name.
            members_of.setdefault(path, set()).update(
                (member, None) if isinstance(member, str) else tuple(member) for member in members
            )

    # A package unpacked from its .deb (the glibc of another architecture) is known by its record;
    # every other file by dpkg's database.
    try:
        records = {path: unpacked(path) for path in used_by}
    except ValueError as error:
        fail(str(error))
    owner = owners(sorted(path for path in used_by if records[path] is None) + [compiler])
    compiler_package = owner.pop(compiler)
    described = describe(sorted(set(owner.values()) | {compiler_package}))
    for record in filter(None, records.values()):
        described.setdefault(
            record["package"],
            {key: record[key] for key in DESCRIBED} | {"record": record},
        )

    components = {}
    for path in sorted(used_by):
        package = (records[path] or {}).get("package") or owner[path].split(":")[0]
        if package not in described:
            fail(f"dpkg-query does not describe {owner[path]}, which owns {path}")
        component = components.setdefault(
            package, dict(described[package], files=[], programs=set())
        )
        with open(path, "rb") as stream:
            data = stream.read()
        component["files"].append(
            dict(
                path=path,
                members=sorted(members_of[path], key=lambda m: (m[0], m[1] or 0)),
                **digests(data),
            )
        )
        component["programs"] |= used_by[path]

    notices = os.path.join(out_dir, "notices")
    # The folder is this script's alone: written anew, so that a package no longer linked leaves
    # no notice behind.
    shutil.rmtree(notices, ignore_errors=True)
    os.makedirs(os.path.join(notices, "copyright"))
    os.makedirs(os.path.join(notices, "licenses"))
    classifiers = {}
    installed = [component for component in components.values() if "record" not in component]
    debs = dict(zip(map(id, installed), deb_digests(installed, apt_cache)))
    for component in components.values():
        component["programs"] = sorted(component["programs"])
        record = component.pop("record", None)
        component["deb"] = record["deb"] if record else debs[id(component)]
        copyright_file = f"/usr/share/doc/{component['package']}/copyright"
        if record:
            copyright_file = os.path.join(record["tree"], copyright_file[1:])
        if not os.path.isfile(copyright_file):
            fail(f"{component['package']} has no {copyright_file}")
        component["copyright_file"] = copyright_file
        classifier = Classifier(
            copyright_file, component["package"], component["source"], component["source_version"]
        )
        if classifier.copyright is None:
            classifier = ProseClassifier(
                component["package"],
                component["source"],
                component["source_version"],
                component["built_using"],
            )
        classifiers[component["package"]] = classifier
        for file in component["files"]:
            file["objects"] = objects_of(file, file.pop("members"), classifier, dwarfdump)
            if record:
                # Named as the package installs it: the unpacked tree is a build's own folder.
                file["path"] = "/" + os.path.relpath(os.path.realpath(file["path"]), record["tree"])
            file["license"] = combined(entry["license"] for entry in file["objects"])
        component["license"] = combined(file["license"] for file in component["files"])
        shutil.copyfile(copyright_file, os.path.join(notices, "copyright", component["package"]))
    ordered = [components[name] for name in sorted(components)]
    write_texts(notices, ordered, classifiers)
    with open(os.path.join(notices, "README"), "w", encoding="utf-8") as stream:
        stream.write(summary(ordered))

    for component in ordered:
        del component["copyright_file"]
    with open(os.path.join(out_dir, "components.json"), "w", encoding="utf-8") as stream:
        # "license": what the programs' runtime code is under, all components together.
        json.dump(
            {
                "compiler": described[compiler_package.split(":")[0]],
                "components": ordered,
                "license": combined(component["license"] for component in ordered),
            },
            stream,
            indent=2,
            sort_keys=True,
        )
        stream.write("\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
