# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
"""The licence of each object of glibc's and GCC's runtime libraries, whose Debian copyright
files are prose: that of the licence header of the source file the object was made from, read
from the source tree Debian ships as glibc-source or gcc-N-source.

Debian strips these libraries, so an object's source file is found from its name: the files of
that name (after the renames tools/provenance/licences.py lists), in the folders its library is
built from and that its machine may use, or, for libgcc, the files built once per function with
-DL<name> (libgcc2.c, fp-bit.c, ...), or, for glibc, the system-call template where a
syscalls.list names it. Where several files could be its origin, their licences must agree.

Reading a source tarball takes seconds to tens of seconds, so the files these libraries are
built from are indexed once per machine and source version, with their licence headers, in
${XDG_CACHE_HOME:-~/.cache}/console_suite/source-licences.
"""

import fcntl
import functools
import gzip
import json
import os
import posixpath
import re
import subprocess
import tarfile
import tempfile

from licences import (
    ALWAYS_FOREIGN,
    CPU_FOLDERS,
    FOLDERS_OF_MACHINE,
    GENERATED_FROM,
    SYSDEPS_OF_MACHINE,
    HEADER_TEXTS,
    LIBRARY_PARTS,
    OTHER_WIDTH,
    SOURCE_RENAMES,
    SOURCE_TEXTS,
    TREE_PARTS,
)

FORMAT = 6
EXTENSIONS = (".c", ".cc", ".S", ".s", ".asm", ".y", ".h")
HEADER = 6000
LICENCE_WORDS = re.compile(r"licen[cs]e|copyright|public domain|permission", re.I)
INCLUDE = re.compile(r'^\s*#\s*include\s+["<]([^">]+)[">]', re.M)
CONDITION = re.compile(r"^\s*#\s*(?:if|ifdef|elif)\b.*$", re.M)


class Failure(Exception):
    pass


class NoLicence(Failure):
    """A file that names no licence and includes none that does: a placeholder for a variant
    that another folder's file provides, or a file of no code."""


def tree_of(source):
    """(source package of the tree, its binary package, its folder and tarball's stem)."""
    match = re.fullmatch(r"gcc-([0-9]+)", source)
    if match:
        return f"gcc-{match.group(1)}-source", f"/usr/src/{source}", "gcc"
    if source == "glibc":
        return "glibc-source", "/usr/src/glibc", "glibc"
    raise Failure(f"no source tree is known for {source}")


def installed_version(package):
    try:
        result = subprocess.run(
            ["dpkg-query", "-W", "-f", "${Status}\t${Version}", package],
            stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL,
            text=True,
            check=False,
        )
    except OSError:
        result = None
    status, _, version = (result.stdout if result else "").partition("\t")
    if not result or result.returncode != 0 or "installed" not in status.split():
        return None
    return version


# The folder of the indexes, where one is given (--source-cache).
CACHE = None


def cache_folder():
    if CACHE:
        return os.path.abspath(CACHE)
    home = os.getenv("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    return os.path.join(home, "console_suite", "source-licences")


def _normalised(text):
    return " ".join(re.sub(r"[/*#;!]+|^\s*@c\b|\bdnl\b", " ", text, flags=re.M).split()).lower()


def _phrase(words):
    """A phrase, however its lines are broken."""
    return re.compile(r"\s+".join(map(re.escape, words.split())))


def licence_comment(header):
    """A header up to the end of the comment of its last licence word: the code after it tells
    nothing of its licence, and would make the index three times the size."""
    last = None
    for last in LICENCE_WORDS.finditer(header):
        pass
    if last is None:
        return header
    end = header.find("*/", last.end())
    if end >= 0:
        return header[: end + 2]
    end = header.find("\n\n", last.end())
    return header if end < 0 else header[:end]


def file_entry(path, content):
    """What the index keeps of a source file: its licence header; for a file without one, what
    it includes; for libgcc's, the L_ macros it tests."""
    entry = {"header": licence_comment(content[:HEADER])}
    if not LICENCE_WORDS.search(entry["header"]):
        entry["includes"] = INCLUDE.findall(content)
    if path.startswith("libgcc/"):
        macros = sorted(
            set(re.findall(r"\bL_[A-Za-z0-9_]+", "\n".join(CONDITION.findall(content))))
        )
        if macros:
            entry["macros"] = macros
    return entry


def removed_files(folder):
    """(path, content) of each file the Debian patches of a source tree's series remove, as
    they give it. glibc-source's tarball has its patches applied, and the cross libraries were
    built from an earlier revision, before its backports removed some files (aarch64's
    memcpy_advsimd.S)."""
    try:
        with open(os.path.join(folder, "series"), encoding="utf-8") as stream:
            series = [line.split()[0] for line in stream if line.strip() and line[0] != "#"]
    except OSError:
        return []
    removed = []
    for name in series:
        try:
            with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as stream:
                lines = stream.read().split("\n")
        except OSError as error:
            raise Failure(f"cannot read the patch {name}: {error.strerror}") from error
        for number, line in enumerate(lines[1:], 1):
            if line.startswith("+++ /dev/null") and lines[number - 1].startswith("--- "):
                path = lines[number - 1][4:].split("\t")[0].strip().split("/", 1)[-1]
                body = []
                for text in lines[number + 1 :]:
                    if text.startswith(("diff ", "--- ", "Index: ")):
                        break
                    if text.startswith("-"):
                        body.append(text[1:])
                removed.append((path, "\n".join(body) + "\n"))
    return removed


def build_index(tarball, source, version):
    """The index of a source tarball: each file its runtime libraries are built from, with its
    licence header; for a file without one, what it includes; for libgcc's, the L_ macros it
    tests; glibc's syscalls.list entries; and the texts SOURCE_TEXTS names."""
    parts = TREE_PARTS[source.split("-")[0]]
    files, syscalls, texts = {}, {}, {}
    wanted_texts = {
        path: name for name, (tree, path) in SOURCE_TEXTS.items() if re.fullmatch(tree, source)
    }
    with tarfile.open(tarball, "r|xz") as tar:
        for member in tar:
            if not member.isfile() or "/" not in member.name:
                continue
            path = member.name.split("/", 1)[1]
            folders = path.split("/")
            if path in wanted_texts:
                texts[wanted_texts[path]] = (
                    tar.extractfile(member).read().decode("utf-8", "replace")
                )
                continue
            if "testsuite" in folders or not any(path.startswith(part) for part in parts):
                continue
            if folders[-1] == "syscalls.list":
                content = tar.extractfile(member).read().decode("utf-8", "replace")
                syscalls[path] = sorted(
                    {
                        line.split()[0]
                        for line in content.splitlines()
                        if line.strip() and not line.lstrip().startswith("#")
                    }
                )
                continue
            if not path.endswith(EXTENSIONS):
                continue
            content = tar.extractfile(member).read().decode("utf-8", "replace")
            files[path] = file_entry(path, content)
    patches = os.path.join(os.path.dirname(tarball), "debian", "patches")
    for path, content in removed_files(patches):
        if path.endswith(EXTENSIONS) and path.startswith(parts) and path not in files:
            files[path] = file_entry(path, content)
    return {
        "format": FORMAT,
        "source": source,
        "version": version,
        "files": files,
        "syscalls": syscalls,
        "texts": texts,
    }


def read_index(path):
    try:
        with open(path, "rb") as stream:
            data = stream.read()
        if data[:2] == b"\x1f\x8b":
            data = gzip.decompress(data)
        index = json.loads(data)
    except (OSError, ValueError, EOFError) as error:
        raise Failure(f"cannot read the source index {path}: {error}") from error
    if not isinstance(index, dict) or index.get("format") != FORMAT:
        raise Failure(f"{path} is not a source index of this format")
    return index


@functools.lru_cache(maxsize=None)
def cached_index(source, version=None):
    """The index of the installed source tree of source, from the cache or made for it: read
    once, for every component built from that tree. glibc's is of the version given, where one
    is: a glibc linked from another architecture's libc6-dev may be of another version than the
    installed glibc-source, whose package tools/fetch_glibc_source.py then fetches."""
    package, folder, stem = tree_of(source)
    installed = installed_version(package)
    if source != "glibc" or version is None:
        version = installed
    if version is None:
        raise Failure(
            f"reading the licences of {source}'s objects needs its source: apt-get install "
            f"{package}"
        )
    upstream = version.split(":", 1)[-1].rsplit("-", 1)[0]
    cache = os.path.join(cache_folder(), f"{source}_{version}.{FORMAT}.json.gz")
    if os.path.isfile(cache):
        return read_index(cache)
    # Builds that start together wait for the one that makes the index, rather than each make it.
    try:
        os.makedirs(os.path.dirname(cache), exist_ok=True)
        with open(cache + ".lock", "a", encoding="ascii") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            if os.path.isfile(cache):
                return read_index(cache)
            if version == installed:
                return _made_index(source, version, upstream, package, folder, stem, cache)
            with tempfile.TemporaryDirectory(dir=os.path.dirname(cache)) as scratch:
                unpacked = _fetched_source(version, scratch)
                return _made_index(source, version, upstream, package, unpacked, stem, cache)
    except OSError as error:
        raise Failure(f"cannot keep the source index in {cache}: {error.strerror}") from error


def _fetched_source(version, scratch):
    """glibc-source at version, fetched and checked by tools/fetch_glibc_source.py and unpacked
    in scratch: the folder of its tarball."""
    fetcher = os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "fetch_glibc_source.py"
    )
    fetched = subprocess.run(
        [fetcher, scratch, version], capture_output=True, text=True, check=False
    )
    if fetched.returncode != 0:
        why = (fetched.stderr.strip().splitlines() or ["it failed"])[-1]
        raise Failure(f"reading the licences of glibc {version}'s objects needs its source: {why}")
    deb = os.path.join(scratch, fetched.stdout.split()[0])
    tree = os.path.join(scratch, "tree")
    unpacked = subprocess.run(["dpkg-deb", "-x", deb, tree], capture_output=True, check=False)
    if unpacked.returncode != 0:
        raise Failure(f"dpkg-deb cannot unpack {deb}")
    return os.path.join(tree, "usr/src/glibc")


def _made_index(source, version, upstream, package, folder, stem, cache):
    try:
        names = sorted(os.listdir(folder))
    except OSError as error:
        raise Failure(f"cannot list {folder}: {error.strerror}") from error
    tarball = next(
        (
            os.path.join(folder, name)
            for name in names
            if re.fullmatch(rf"{re.escape(stem)}-{re.escape(upstream)}(-dfsg)?\.tar\.xz", name)
        ),
        None,
    )
    if tarball is None:
        raise Failure(f"{package} {version} has no {stem}-{upstream} tarball in {folder}")
    try:
        index = build_index(tarball, source, version)
    except (OSError, tarfile.TarError, EOFError) as error:
        raise Failure(f"cannot read {tarball}: {error}") from error
    try:
        # Written beside and renamed: builds that share the cache never see half of it.
        handle, temporary = tempfile.mkstemp(dir=os.path.dirname(cache), prefix=".index-")
        with os.fdopen(handle, "wb") as stream:
            stream.write(gzip.compress(json.dumps(index, sort_keys=True).encode(), mtime=0))
        os.replace(temporary, cache)
    except OSError as error:
        raise Failure(f"cannot keep the source index in {cache}: {error.strerror}") from error
    return index


def header_licence(header):
    """The SPDX expression the licence header of a source file states, or None."""
    text = _normalised(header)
    terms = []
    if "redistribution and use in source and binary forms" in text:
        # Berkeley's licence without its advertising clause; another is not known here.
        if "advertising" in text or "neither the name" not in text:
            return None
        terms.append("BSD-3-Clause")
    if "developed at sunpro" in text and "freely granted, provided that this notice" in text:
        terms.append("SunPro")
    gnu = gnu_licence(text)
    if gnu is None and (not terms or "general public license" in text):
        return None
    return " AND ".join(([gnu] if gnu else []) + terms)


def gnu_licence(text):
    if "gnu lesser general public license" in text or "gnu library general public" in text:
        name = "LGPL"
    elif "gnu general public license" in text:
        name = "GPL"
    else:
        return None
    match = re.search(r"either version ([0-9.]*[0-9])", text)
    if not match:
        return None
    number = match.group(1) + ("" if "." in match.group(1) else ".0")
    later = re.search(r"or,? \(?at your option\)?,? any later version", text)
    expression = f"{name}-{number}-{'or-later' if later else 'only'}"
    if "gcc runtime library exception" in text and number == "3.0":
        return expression + " WITH GCC-exception-3.1"
    if "unlimited permission to link the compiled version of this file" in text:
        return expression + " WITH GCC-exception-2.0"
    return expression


def machine_of(data):
    """The machine of an object, ("ELF"|"COFF", number), and its width, from its header."""
    if data[:4] == b"\x7fELF" and len(data) >= 20:
        number = int.from_bytes(data[18:20], "little" if data[5] == 1 else "big")
        return ("ELF", number), {1: 32, 2: 64}.get(data[4])
    if len(data) >= 2:
        number = int.from_bytes(data[:2], "little")
        return ("COFF", number), {0x8664: 64, 0xAA64: 64, 0x14C: 32}.get(number)
    return None, None


def holds_nothing(data):
    """Whether an ELF object's sections that a program would load are all empty."""
    if data[:4] != b"\x7fELF" or len(data) < 64:
        return False
    wide, order = data[4] == 2, "little" if data[5] == 1 else "big"

    def number(offset, size):
        return int.from_bytes(data[offset : offset + size], order)

    table, entry, count = (
        (number(0x28, 8), number(0x3A, 2), number(0x3C, 2))
        if wide
        else (number(0x20, 4), number(0x2E, 2), number(0x30, 2))
    )
    for index in range(count):
        header = table + index * entry
        if header + entry > len(data):
            return False
        kind = number(header + 4, 4)
        flags = number(header + 8, 8 if wide else 4)
        size = number(header + (32 if wide else 20), 8 if wide else 4)
        if flags & 2 and kind != 8 and size:
            return False
    return True


class SourceTree:
    """The objects of one library of a prose-licensed package, by name, from an index."""

    def __init__(self, index, label):
        self.index, self.label = index, label
        self.files = index["files"]
        self.texts = index.get("texts", {})
        self.by_name, self.by_stem = {}, {}
        for path in self.files:
            name = posixpath.basename(path)
            self.by_name.setdefault(name, []).append(path)
            if not name.endswith(".h"):
                self.by_stem.setdefault(name.rsplit(".", 1)[0], []).append(path)

    def _allowed(self, path, machine, parts, folder=None):
        names = path.split("/")[:-1]
        machine, width = machine
        folders = FOLDERS_OF_MACHINE.get(machine, set())
        if names[:1] == ["sysdeps"]:
            folders = SYSDEPS_OF_MACHINE.get(machine, folders)
        return (
            path.startswith(parts)
            and (folder is None or re.fullmatch(folder, posixpath.dirname(path)))
            and not any(
                name in ALWAYS_FOREIGN
                or name in OTHER_WIDTH.get(width, ())
                or (name in CPU_FOLDERS and name not in folders)
                for name in names
            )
        )

    def _named(self, name, machine, parts, folder):
        named = self.by_name.get(name, []) if "." in name else self.by_stem.get(name, [])
        return [path for path in named if self._allowed(path, machine, parts, folder)]

    def candidates(self, library, name, data):
        """The source files an object of library (an archive's name, or the object file's own)
        named name may be made from, in the tiers of the order the build looks for them: the
        first tier whose files name a licence holds its origin."""
        folders = machine_of(data)
        parts = LIBRARY_PARTS.get(library, ("",))
        stem = name[:-2] if name.endswith(".o") else name
        found = self._named(stem, folders, parts, None)
        for pattern, template, where in SOURCE_RENAMES if not found else []:
            match = re.fullmatch(pattern, stem)
            if match:
                stem = template.format(**match.groupdict())
                found = self._named(stem, folders, parts, where)
        if not found and stem.startswith("_"):
            found = [
                path
                for path, entry in self.files.items()
                if f"L{stem}" in entry.get("macros", ()) and self._allowed(path, folders, parts)
            ]
        # A system call a syscalls.list names is made from the template, unless a sysdeps folder
        # has a file of its name (which shadows the list, as a folder's own file does not).
        if not any(path.startswith("sysdeps/") for path in found) and any(
            stem in names and self._allowed(lists, folders, parts)
            for lists, names in self.index.get("syscalls", {}).items()
        ):
            found = ["sysdeps/unix/syscall-template.S"]
        # glibc's build looks for a source file in the sysdeps folders, sysdeps/generic last,
        # before its own folder. A folder of a processor level the object's build did not use
        # (armel's is armv5, not sysdeps/arm/armv6) is not told apart, but a file there that
        # names no licence only stands for another's code.
        generic = [path for path in found if path.startswith("sysdeps/generic/")]
        specific = [path for path in found if path.startswith("sysdeps/") and path not in generic]
        own = [path for path in found if not path.startswith("sysdeps/")]
        return [sorted(tier) for tier in (specific, generic, own) if tier]

    def header_text(self, identifier, paths):
        """An exception's text as the headers of paths state it, each once, or None."""
        anchor, back, last = HEADER_TEXTS[identifier]
        texts = {}
        for path in paths:
            lines = [
                re.sub(r"^\s*(/\*+-?|\*+/?|//+|#+|;+)?\s?", "", line).rstrip()
                for line in self.files.get(path, {}).get("header", "").splitlines()
            ]
            text = "\n".join(lines)
            found = _phrase(anchor).search(text)
            start = found.start() if found else -1
            if start >= 0 and back:
                start = text.rfind(back, 0, start)
            found = _phrase(last).search(text, start) if start >= 0 else None
            end = found.end() if found else -1
            if end >= 0:
                stop = text.find("\n\n", end)
                paragraph = text[start : stop if stop >= 0 else len(text)]
                paragraph = re.sub(r"(\s*\*/|\n[=*-]+)*\s*$", "", paragraph)
                texts.setdefault(paragraph, path)
        return texts or None

    def licence(self, path, shown, seen=()):
        """The licence of a source file, as (expression, the file whose header states it) each:
        its header's, or, where it has none, those of the files it includes."""
        entry = self.files.get(path)
        if entry is None:
            raise Failure(f"{shown}: its source file {path} is not in {self.label}")
        if "includes" not in entry:
            expression = header_licence(entry["header"])
            if expression is None:
                raise Failure(f"{shown}: its source file {path} names no licence known here")
            return [(expression, path)]
        found = []
        # An include is looked for beside the file, then in each folder above it: the include
        # paths of these builds are the tops of their libraries' folders.
        folders = path.split("/")[:-1]
        above = ["/".join(folders[:end]) for end in range(len(folders), -1, -1)] + ["include"]
        for name in entry["includes"]:
            places = [posixpath.join(folder, name) for folder in above]
            for where in [GENERATED_FROM.get(name)] + places:
                where = where and posixpath.normpath(where)
                if where in self.files and where not in seen:
                    try:
                        found.extend(self.licence(where, shown, seen + (path,)))
                    except NoLicence:
                        pass
                    break
        if not found:
            raise NoLicence(
                f"{shown}: its source file {path} names no licence, nor includes a file that does"
            )
        return found
