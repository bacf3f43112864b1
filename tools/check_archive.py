#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
"""Checks that an archive of the suite is what every archive must be.

    tools/check_archive.py [--programs DIR] [--shared-runtime] ARCHIVE...

For each .tar.gz or .zip, a regular file (a FIFO or a device, as the archive or the SBOM beside
it, is refused before it is read):
- its members are read as GNU tar and unzip extract them: a .tar.gz holds nothing after an invalid
  header or its end, where tar reads on, nor more than 1 MiB that is no member's; a .zip's
  members are stored or deflated, none encrypted;
- its members lie in one folder, named as the archive; each is a regular file or a folder (no
  link of any kind, no device), named once; folders have mode 755, files 644 or, in bin/, 755;
  a .tar.gz's owners are root and every member has one and the same time;
- bin/ holds the programs (with --programs, exactly those of DIR's folders: `.exe` in a .zip,
  `.wasm` beside the WebAssembly launcher), and a Windows program's PE time stamp is 0;
- share/doc/console_suite/ holds README.md and LICENSE; a .tar.gz holds each program's manual
  page; WebAssembly programs come with share/console_suite/wasi-run.mjs, and static Linux
  programs (ELF, unless --shared-runtime) with glibc-source.txt, and where they link a glibc
  whose source no release carries, NOT-FOR-DISTRIBUTION beside it;
- the third-party notices: where the archive holds its SBOM, <archive name>.cdx.json, that is the
  same bytes as the copy beside the archive, and names every program in bin/ and no other, with
  the SHA-256 and SHA-512 of the file in the archive, and every runtime component has its
  copyright file in third-party/copyright/ and, in third-party/licenses/, the text of every
  licence its expressions name (its own, its files' and their members'), and each of its files
  and their members (two members of one name are two) its SHA-256 and SHA-512; every file
  component (the WebAssembly launcher, which it must name) the hashes of its file, every Debian
  package URL is as the purl standard writes it, and no bom-ref is given twice; without an SBOM,
  static programs' third-party/README says that the notices are missing;
- it holds no other file, and no folder but theirs: nothing that a build of the suite does not
  install, such as the launcher beside programs that are not WebAssembly modules.
One line for each archive; the first fault ends the check with one line on standard error and
status 1, a fault of the SBOM named by its place, a JSON pointer such as /components/0/hashes.
Members are read as a stream, a block at a time, so a huge one costs time but not memory.
Validation against the CycloneDX schema is tools/sbom/validate.mjs's.
"""

import argparse
import functools
import gzip
import hashlib
import json
import os
import re
import stat
import struct
import sys
import tarfile
import zipfile
import zlib
from urllib.parse import unquote

# Run from the source tree: no bytecode cache is written into it.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "provenance"))
import json_kinds  # noqa: E402  pylint: disable=wrong-import-position
from licences import identifiers, text_file  # noqa: E402  pylint: disable=wrong-import-position
from write_sbom import purl  # noqa: E402  pylint: disable=wrong-import-position

DOC = "share/doc/console_suite"
LAUNCHER = "share/console_suite/wasi-run.mjs"
MARK = f"{DOC}/NOT-FOR-DISTRIBUTION"
BLOCK = 1 << 20
# What is read of a member whose bytes are checked: the SBOM whole, a program's head (its ELF or
# PE header).
SBOM_LIMIT = 16 << 20
HEAD = 4096
# The most an archive of the suite's may unpack to: a few MiB are its files; more is refused
# before it is read, so that a check ends in bounded time.
TOTAL_LIMIT = 1 << 30
# The most of a .tar.gz that may be no member's: its end, two zero blocks padded to a record of
# 10 KiB, and then nothing. Tar reads on past zero blocks and invalid headers a block at a time:
# a limit keeps a stream of them from taking that long.
PADDING_LIMIT = 1 << 20


class Fault(ValueError):
    """What is wrong with an archive or a package, in one line."""


class Member:
    """A file of the archive: its head, and its digests where it is a program, or its bytes
    where it is the SBOM; of the rest only what passes."""

    def __init__(self, mode, path, base):
        self.mode = mode
        self.program = path.startswith(("bin/", "share/console_suite/"))
        self.sha256, self.sha512 = hashlib.sha256(), hashlib.sha512()
        self.head = b""
        self.data = bytearray() if path == f"{DOC}/{base}.cdx.json" else None

    def feed(self, stream, name):
        while block := stream.read(BLOCK):
            if self.program:
                self.sha256.update(block)
                self.sha512.update(block)
            if len(self.head) < HEAD:
                self.head += block[: HEAD - len(self.head)]
            if self.data is not None:
                if len(self.data) + len(block) > SBOM_LIMIT:
                    raise Fault(f"{name} is larger than an SBOM can be ({SBOM_LIMIT} bytes)")
                self.data += block


def relative(name, base, seen):
    """The member's path below the top folder, which must be named base; each name once."""
    parts = name.rstrip("/").split("/")
    # "a//b" and "a/./b" are "a/b" to tar -x: a name is plain, or it could name a file twice.
    if any(part in ("", ".", "..") for part in parts):
        raise Fault(f"holds {name}, which is not a plain path in a folder")
    if len(parts) == 1 and not name.endswith("/") and parts[0] != base:
        raise Fault(f"holds {parts[0]} at its top, not in a folder")
    if parts[0] != base:
        raise Fault(f"holds {name}, outside its one folder {base}/")
    path = "/".join(parts[1:])
    if path in seen:
        raise Fault(f"holds {name} twice")
    seen.add(path)
    return path


def check_mode(path, mode, is_folder):
    wanted = {0o755} if is_folder else ({0o644, 0o755} if path.startswith("bin/") else {0o644})
    if mode not in wanted:
        raise Fault(
            f"{path or 'its folder'} has mode {mode:03o}, not "
            f"{' or '.join(f'{m:03o}' for m in sorted(wanted))}"
        )


def within_limit(total, size):
    """The size unpacked so far, with one more member of that size."""
    if total + size > TOTAL_LIMIT:
        raise Fault(
            f"unpacks to more than {TOTAL_LIMIT >> 30} GiB, which no archive of the " "suite does"
        )
    return total + size


def open_regular(path):
    """The file at path, opened to be read, if it is a regular file: a FIFO would keep its reader
    waiting for a writer, and a device need never end."""
    kind = file_kind(os.stat(path).st_mode)
    if kind is None:
        # Checked again on what was opened, which may no longer be what was looked at.
        descriptor = os.open(path, os.O_RDONLY | os.O_NONBLOCK | os.O_NOCTTY | os.O_CLOEXEC)
        kind = file_kind(os.fstat(descriptor).st_mode)
        if kind is None:
            os.set_blocking(descriptor, True)
            return os.fdopen(descriptor, "rb")
        os.close(descriptor)
    raise Fault(f"is {kind}, not a regular file")


def file_kind(mode):
    """What a file of that mode is, unless it is a regular file."""
    if stat.S_ISREG(mode):
        return None
    return (
        "a folder"
        if stat.S_ISDIR(mode)
        else "a FIFO"
        if stat.S_ISFIFO(mode)
        else "a character device"
        if stat.S_ISCHR(mode)
        else "a block device"
        if stat.S_ISBLK(mode)
        else "a socket"
        if stat.S_ISSOCK(mode)
        else "no regular file"
    )


class Unpacked:
    """The tar stream of a .tar.gz, read within the limits; end is where the last member's data
    ends."""

    def __init__(self, packed):
        self.packed, self.total, self.end = packed, 0, 0

    def read(self, size):
        try:
            block = self.packed.read(size)
        except gzip.BadGzipFile as error:
            # Another gzip stream may follow one, but nothing else may.
            if self.total and str(error).startswith("Not a gzipped file"):
                raise Fault("has bytes after the end of its gzip stream") from error
            raise
        self.total = within_limit(self.total, len(block))
        if self.total - self.end > PADDING_LIMIT:
            raise Fault(
                f"holds more than {PADDING_LIMIT >> 20} MiB that are no member's, which "
                "no archive of the suite does"
            )
        return block


def tar_members(raw):
    """(TarInfo, its data or None) of each member of the .tar.gz raw, as GNU tar extracts them:
    on past an invalid header, a zero block and the archive's end. An archive that tar reads
    as one has its members one after the other, each header right after the member before."""
    with gzip.GzipFile(fileobj=raw) as packed:
        unpacked, total = Unpacked(packed), 0
        with tarfile.open(fileobj=unpacked, mode="r|", ignore_zeros=True) as stream:
            for info in stream:
                if info.offset != unpacked.end:
                    raise Fault(
                        f"holds {info.name} after an invalid header or its end, which GNU "
                        "tar extracts"
                    )
                # Where this member ends, and the next one's header starts.
                unpacked.end = stream.offset
                total = within_limit(total, info.size)
                yield info, stream.extractfile(info) if info.isreg() else None
            # What follows the archive's end is its padding, and then the gzip stream must end.
            while unpacked.read(BLOCK):
                pass


def read_tar(archive, base):
    files, folders, times, seen = {}, set(), set(), set()
    with open_regular(archive) as raw:
        for info, data in tar_members(raw):
            kind = (
                "a folder"
                if info.isdir()
                else "a file"
                if info.isreg()
                else "a symbolic link"
                if info.issym()
                else "a hard link"
                if info.islnk()
                else "a special file"
            )
            if kind not in ("a folder", "a file"):
                raise Fault(f"{info.name} is {kind}, not a file or a folder")
            path = relative(info.name, base, seen)
            if info.uid != 0 or info.gid != 0:
                raise Fault(f"{info.name} is owned by {info.uid}:{info.gid}, not root")
            check_mode(path, info.mode & 0o7777, info.isdir())
            times.add(info.mtime)
            if info.isreg():
                member = Member(info.mode & 0o7777, path, base)
                member.feed(data, info.name)
                files[path] = member
            else:
                folders.add(path)
    if len(times) > 1:
        raise Fault(f"its members have {len(times)} different times, not one")
    return files, folders


# The methods Info-ZIP's zip writes an archive of the suite with.
ZIP_METHODS = {zipfile.ZIP_STORED: "stored", zipfile.ZIP_DEFLATED: "deflated"}


def read_zip(archive, base):
    files, folders, times, seen, total = {}, set(), set(), set(), 0
    with open_regular(archive) as raw, zipfile.ZipFile(raw) as stream:
        for info in stream.infolist():
            total = within_limit(total, info.file_size)
            path = relative(info.filename, base, seen)
            mode = info.external_attr >> 16
            if not (stat.S_ISREG(mode) or stat.S_ISDIR(mode)):
                raise Fault(f"{info.filename} is not a file or a folder")
            check_mode(path, stat.S_IMODE(mode), info.is_dir())
            times.add(info.date_time)
            if info.flag_bits & 0x1:
                raise Fault(f"{info.filename} is encrypted, which no archive of the suite is")
            if info.compress_type not in ZIP_METHODS:
                raise Fault(
                    f"{info.filename} is compressed by method {info.compress_type}, not "
                    f"{' or '.join(ZIP_METHODS.values())}"
                )
            if not info.is_dir():
                member = Member(stat.S_IMODE(mode), path, base)
                with stream.open(info) as data:
                    member.feed(data, info.filename)
                files[path] = member
            else:
                folders.add(path)
    if len(times) > 1:
        raise Fault(f"its members have {len(times)} different times, not one")
    return files, folders


def members(archive, base):
    """({path below the archive's top folder: Member} of its files, {path} of its folders)."""
    if archive.endswith(".zip"):
        files, folders = reading(archive, read_zip, base)
    elif archive.endswith(".tar.gz"):
        files, folders = reading(archive, read_tar, base)
    else:
        raise Fault("is neither a .tar.gz nor a .zip")
    if not files:
        raise Fault("holds no files")
    return files, folders


def reading(archive, read, *args):
    """read(archive, *args), each error of reading the archive as the Fault it is."""
    try:
        return read(archive, *args)
    except EOFError as error:
        raise Fault("is truncated") from error
    except (tarfile.TarError, zipfile.BadZipFile, zlib.error, gzip.BadGzipFile) as error:
        # Read as a stream, a .tar.gz cut short ends in a header or a block cut short.
        if any(word in str(error) for word in ("truncated", "unexpected end")):
            raise Fault("is truncated") from error
        kind = ".zip" if archive.endswith(".zip") else ".tar.gz"
        reason = "not a gzip file" if isinstance(error, gzip.BadGzipFile) else error
        raise Fault(f"is not a {kind}: {reason}") from error


# node, which is at pointer in the SBOM and must be of that kind.
typed = functools.partial(json_kinds.typed, fault=Fault, where="its SBOM's ")


def member(node, pointer, key, kind):
    """node[key], of that kind."""
    if key not in node:
        raise Fault(f"its SBOM has no {pointer}/{key}")
    return typed(node[key], f"{pointer}/{key}", kind)


def objects(node, pointer, key, required=True):
    """(pointer, object) of each item of the array node[key]."""
    items = member(node, pointer, key, list) if required or key in node else []
    return [
        (f"{pointer}/{key}/{index}", typed(item, f"{pointer}/{key}/{index}", dict))
        for index, item in enumerate(items)
    ]


def expressions(component, pointer):
    """(pointer, expression) of a component's licences and of those of the components it holds."""
    found = [
        (f"{where}/expression", member(entry, where, "expression", str))
        for where, entry in objects(component, pointer, "licenses")
    ]
    for where, inner in objects(component, pointer, "components", required=False):
        found += expressions(inner, where)
    return found


# The hashes every file and every archive member of a runtime component carries, and their form.
NESTED_HASHES = {"SHA-256": re.compile("[0-9a-f]{64}"), "SHA-512": re.compile("[0-9a-f]{128}")}


def check_nested(component, pointer):
    """Each file of a runtime component, and each member of an archive, at any depth, with its
    SHA-256 and SHA-512: two members of one name are two components, each with its own."""
    for where, inner in objects(component, pointer, "components", required=False):
        digests = {
            member(h, at, "alg", str): member(h, at, "content", str)
            for at, h in objects(inner, where, "hashes")
        }
        for alg, form in NESTED_HASHES.items():
            if not form.fullmatch(digests.get(alg, "")):
                raise Fault(f"its SBOM's {where}/hashes has no {alg} of {inner.get('name', where)}")
        check_nested(inner, where)


def check_refs(node, pointer="", seen=None):
    """No bom-ref in the SBOM twice, so that each names one thing."""
    seen = {} if seen is None else seen
    if isinstance(node, dict):
        items = node.items()
    else:
        items = enumerate(node) if isinstance(node, list) else []
    for key, value in items:
        if key == "bom-ref" and isinstance(node, dict) and isinstance(value, str):
            if value in seen:
                raise Fault(f"its SBOM's {pointer}/bom-ref is {value}, as {seen[value]}/bom-ref is")
            seen[value] = pointer
        else:
            check_refs(value, f"{pointer}/{key}", seen)


DEBIAN_PURL = re.compile(
    r"pkg:deb/debian/(?P<name>[^@?#/]+)@(?P<version>[^?#]+)\?arch=(?P<arch>[^&#]+)"
)


def check_purls(node, pointer=""):
    """Every Debian package URL in the SBOM as the purl standard writes it: a name's "+"
    percent-encoded, a version's ":" and "+" as they are."""
    if isinstance(node, list):
        for index, item in enumerate(node):
            check_purls(item, f"{pointer}/{index}")
    elif isinstance(node, dict):
        for key, value in node.items():
            if key == "purl" and isinstance(value, str) and value.startswith("pkg:deb/"):
                match = DEBIAN_PURL.fullmatch(value)
                written = (
                    purl(unquote(match["name"]), unquote(match["version"]), unquote(match["arch"]))
                    if match
                    else None
                )
                if written != value:
                    raise Fault(
                        f"its SBOM's {pointer}/purl is {value}, not as the purl standard "
                        f"writes it{f' ({written})' if written else ''}"
                    )
            else:
                check_purls(value, f"{pointer}/{key}")


def check_sbom(archive, base, files):
    """The SBOM's programs with their hashes; the number of its runtime components, the files
    it names besides the programs, and the paths of their notices."""
    name = f"{base}.cdx.json"
    inside = bytes(files[f"{DOC}/{name}"].data)
    beside = os.path.join(os.path.dirname(archive), name)
    try:
        with open_regular(beside) as stream:
            same = stream.read(SBOM_LIMIT + 1) == inside
    except OSError as error:
        raise Fault(f"cannot read the SBOM beside it, {beside}: {error.strerror}") from error
    except Fault as error:
        raise Fault(f"cannot read the SBOM beside it, {beside}: it {error}") from error
    if not same:
        raise Fault(f"holds another SBOM than {beside}")
    try:
        sbom = json.loads(inside)
    except RecursionError as error:
        raise Fault("its SBOM is nested too deeply to be read") from error
    except ValueError as error:
        raise Fault(f"its SBOM is not JSON: {error}") from error
    if not isinstance(sbom, dict):
        raise Fault(f"its SBOM is {json_kinds.KINDS[type(sbom)]}, not an object")

    check_purls(sbom)
    check_refs(sbom)
    listed, shipped_files, notices = {}, [], set()
    components = objects(sbom, "", "components")
    for pointer, component in components:
        paths = []
        for where, prop in objects(component, pointer, "properties", required=False):
            if member(prop, where, "name", str) == "console_suite:path":
                paths.append(member(prop, where, "value", str))
        kind = member(component, pointer, "type", str)
        if kind == "file":
            # A file the archive ships besides the programs, such as the launcher.
            if len(paths) != 1 or paths[0] not in files:
                raise Fault(f"its SBOM's {pointer} names no file of the archive")
            digests = {
                member(h, where, "alg", str): member(h, where, "content", str)
                for where, h in objects(component, pointer, "hashes")
            }
            if (
                digests.get("SHA-256") != files[paths[0]].sha256.hexdigest()
                or digests.get("SHA-512") != files[paths[0]].sha512.hexdigest()
            ):
                raise Fault(f"{paths[0]}: its hashes are not those its SBOM gives")
            shipped_files.append(paths[0])
        elif kind == "application":
            if len(paths) != 1:
                raise Fault(
                    f"its SBOM's {pointer} has {len(paths)} console_suite:path "
                    "properties, not one"
                )
            if paths[0] in listed:
                raise Fault(f"its SBOM names {paths[0]} twice")
            listed[paths[0]] = {
                member(h, where, "alg", str): member(h, where, "content", str)
                for where, h in objects(component, pointer, "hashes")
            }
        else:
            library = member(component, pointer, "name", str)
            if f"{DOC}/third-party/copyright/{library}" not in files:
                raise Fault(f"lacks the copyright file of {library}")
            notices.add(f"{DOC}/third-party/copyright/{library}")
            # Every licence its expressions name, its files' and their members' too, has its
            # text.
            found = expressions(component, pointer)
            named = set(identifiers(found[0][1])) if found else set()
            for where, expression in found:
                for identifier in identifiers(expression):
                    text = f"{DOC}/third-party/licenses/{text_file(identifier)}"
                    if text not in files:
                        raise Fault(
                            f"lacks third-party/licenses/{text_file(identifier)}, the "
                            f"text of {identifier}, which its SBOM names at {where}"
                        )
                    if not files[text].head:
                        raise Fault(
                            f"third-party/licenses/{text_file(identifier)}, the text of "
                            f"{identifier}, is empty"
                        )
                    notices.add(text)
                    # What a file or an object of the component is under, the component is.
                    if identifier not in named:
                        raise Fault(
                            f"its SBOM's {where} names {identifier}, which the licence "
                            f"of {library} does not"
                        )
            check_nested(component, pointer)
    shipped = sorted(path for path in files if path.startswith("bin/"))
    if sorted(listed) != shipped:
        raise Fault(f"ships {shipped}, its SBOM lists {sorted(listed)}")
    for path in shipped:
        actual = {
            "SHA-256": files[path].sha256.hexdigest(),
            "SHA-512": files[path].sha512.hexdigest(),
        }
        for alg, digest in actual.items():
            if alg not in listed[path]:
                raise Fault(f"{path}: its SBOM gives no {alg}")
            if listed[path][alg] != digest:
                raise Fault(f"{path}: its {alg} is {digest}, the SBOM says {listed[path][alg]}")
    return len(components) - len(listed) - len(shipped_files), shipped_files, notices


def pe_time_stamp(head):
    """The TimeDateStamp of a PE file's COFF header, or None where the head holds none."""
    if len(head) < 0x40 or head[:2] != b"MZ":
        return None
    offset = struct.unpack_from("<I", head, 0x3C)[0]
    if offset + 12 > len(head) or head[offset : offset + 4] != b"PE\0\0":
        return None
    return struct.unpack_from("<I", head, offset + 8)[0]


def check(archive, programs, shared_runtime):
    base = os.path.basename(archive).removesuffix(".zip").removesuffix(".tar.gz")
    files, folders = members(archive, base)
    is_zip = archive.endswith(".zip")
    sbom = f"{DOC}/{base}.cdx.json"
    components, described, notices = (
        check_sbom(archive, base, files) if sbom in files else (None, [], set())
    )

    shipped = sorted(path[len("bin/") :] for path in files if path.startswith("bin/"))
    wasm = LAUNCHER in files
    if wasm and components is not None and LAUNCHER not in described:
        raise Fault(f"its SBOM does not name {LAUNCHER}, which it ships")
    suffix = ".exe" if is_zip else ".wasm" if wasm else ""
    if programs is not None:
        wanted = sorted(name + suffix for name in programs)
        if shipped != wanted:
            raise Fault(f"holds the programs {shipped} in bin/, not {wanted}")
    if not shipped:
        raise Fault("holds no program in bin/")
    elf = False
    for name in shipped:
        program = files[f"bin/{name}"]
        if program.mode != 0o755:
            raise Fault(f"bin/{name} has mode {program.mode:03o}, not 755")
        elf = elf or program.head.startswith(b"\x7fELF")
        if is_zip:
            stamp = pe_time_stamp(program.head)
            if stamp is None:
                raise Fault(f"bin/{name} is not a Windows program")
            if stamp != 0:
                raise Fault(f"bin/{name} has the PE time stamp {stamp}, not 0")

    wanted = [f"{DOC}/README.md", f"{DOC}/LICENSE"]
    if not is_zip:
        wanted += [f"share/man/man1/{name.removesuffix(suffix)}.1.gz" for name in shipped]
    if elf and not shared_runtime:
        wanted.append(f"{DOC}/glibc-source.txt")
    if not shared_runtime:
        wanted.append(f"{DOC}/third-party/README")
    for path in wanted:
        if path not in files:
            raise Fault(f"lacks {path}")
    # Nothing else: what an install of the suite does not put there is no part of its archive.
    installed = {*wanted, *notices, *(f"bin/{name}" for name in shipped)}
    # A static Linux archive whose glibc's source no release carries says so in it.
    if f"{DOC}/glibc-source.txt" in wanted and MARK in files:
        installed.add(MARK)
    if sbom in files:
        installed.add(sbom)
    if wasm and all(files[f"bin/{name}"].head.startswith(b"\0asm") for name in shipped):
        installed.add(LAUNCHER)
    for path in sorted(files):
        if path not in installed:
            raise Fault(f"holds {path}, which no build of the suite installs")
    holding = {
        "/".join(path.split("/")[:end]) for path in installed for end in range(path.count("/") + 1)
    }
    for path in sorted(folders - holding):
        raise Fault(f"holds {path}/, which no build of the suite installs")
    if components is not None:
        return (
            f"{archive}: {len(shipped)} programs in one folder with their documentation; its "
            f"SBOM names them with their hashes and {components} runtime components with "
            "their notices"
        )
    if shared_runtime:
        return f"{archive}: {len(shipped)} programs in one folder with their documentation"
    notice = files[f"{DOC}/third-party/README"]
    if not notice.head.startswith(b"Third-party code in these programs: NOTICES MISSING"):
        raise Fault(
            f"has no SBOM, and its {DOC}/third-party/README does not say that the "
            "notices are missing"
        )
    return (
        f"{archive}: {len(shipped)} programs in one folder with their documentation; it says "
        "that it lacks the third-party notices"
    )


def program_names(folder):
    try:
        return sorted(entry.name for entry in os.scandir(folder) if entry.is_dir())
    except OSError as error:
        raise Fault(f"cannot read the programs' folder {folder}: {error.strerror}") from error


class Parser(argparse.ArgumentParser):
    """Bad arguments in one line, named by the tool (prog), as its other faults are."""

    def error(self, message):
        # The usage as argparse wraps it, in one line.
        usage = " ".join(self.format_usage().split())
        sys.stderr.write(f"{self.prog}: {message} ({usage})\n")
        sys.exit(1)


def shown(text):
    """Text in one line: bytes that are no UTF-8, and control characters, as \\xNN."""
    text = str(text).encode("utf-8", "surrogateescape").decode("utf-8", "backslashreplace")
    return re.sub(r"[\x00-\x1f\x7f]", lambda match: f"\\x{ord(match.group()):02x}", text)


def say(archive, message):
    sys.stderr.write(f"tools/check_archive.py: {shown(archive)}: {shown(message)}\n")


def main(argv):
    parser = Parser(
        prog="tools/check_archive.py",
        usage="%(prog)s [--programs DIR] [--shared-runtime] ARCHIVE...",
    )
    parser.add_argument(
        "--programs",
        metavar="DIR",
        help="the folder whose subfolders name the programs bin/ must hold",
    )
    parser.add_argument(
        "--shared-runtime",
        action="store_true",
        help="the programs link the shared runtimes: no notices, no glibc source",
    )
    parser.add_argument("archives", nargs="+", metavar="ARCHIVE")
    args = parser.parse_args(argv[1:])
    for archive in args.archives:
        try:
            programs = None if args.programs is None else program_names(args.programs)
            print(check(archive, programs, args.shared_runtime))
        except OSError as error:
            say(archive, error.strerror or error)
            return 1
        except (Fault, ValueError) as error:
            say(archive, error)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
