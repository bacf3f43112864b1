#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
"""Checks that an RPM package of the suite installs and runs where it should.

    tools/check_rpm.py [--programs DIR] [--archive ARCHIVE] RPM...

For each .rpm (read with rpm and rpm2cpio, Debian's packages of those names):
- rpm -K finds the digests of its header and its payload, and every digest it has right (not its
  signature, which only a release gives);
- it is console_suite, for the RPM architecture a line of cmake/targets.txt names, and each
  program in /usr/bin is an ELF file of that line's class, byte order and machine;
- rpm 4.14, the oldest still in use (RHEL 8, openSUSE Leap 15), can install it: its payload is
  xz or gzip, and it requires nothing but rpmlib features that rpm 4.14 has, so no library, no
  shell and no other package;
- its files are owned by root, the programs 755 and the rest 644, and the only folders it owns
  are its documentation's and its licences', 755;
- /usr/bin holds the programs (with --programs, exactly those of DIR's folders), each with its
  manual page /usr/share/man/man1/<program>.1.gz, /usr/share/doc/console_suite holds README.md,
  and /usr/share/licenses/console_suite holds LICENSE, glibc-source.txt and third-party/README;
  every file there is marked %license and none %doc, so that rpm installs them even with
  --excludedocs, and no file elsewhere is marked %license;
- its header names the source RPM console_suite-<version>-<release>.src.rpm, of its own version
  and release;
- its payload, a cpio archive, holds each file its header lists, of the size it lists, and
  nothing else; its files are at most 1 GiB;
- with --archive, the target's archive, read as tools/check_archive.py reads it: it holds the
  same files with the same bytes, under /usr instead of the archive's folder, its licences (its
  documentation folder's LICENSE, glibc-source.txt and third-party/) in the licences' folder, and
  no other.
One line for each package; the first fault ends the check with one line on standard error and
status 1, a fault of the archive named by it. The payload is read as rpm2cpio writes it, a block
at a time and no further than its header's sizes, so that one that unpacks to more stops the
check at once; the archive's members are read a block at a time too.
"""

import hashlib
import os
import re
import subprocess
import sys
import tempfile

# Run from the source tree: no bytecode cache is written into it.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import lists  # noqa: E402  pylint: disable=wrong-import-position
from check_archive import (  # noqa: E402  pylint: disable=wrong-import-position
    BLOCK,
    HEAD,
    Fault,
    Parser,
    open_regular,
    program_names,
    reading,
    shown,
    tar_members,
)

NAME = "console_suite"
DOC = f"/usr/share/doc/{NAME}"
LICENCES = f"/usr/share/licenses/{NAME}"
# What goes from the archive's documentation folder to the licences' folder
# (cmake/rpm/Licences.cmake).
MOVED = ("LICENSE", "glibc-source.txt", "third-party")
# rpm's file flags: %doc and %license.
DOC_FLAG, LICENSE_FLAG = 1 << 1, 1 << 7
# The rpmlib features of rpm 4.14 (lib/rpmds.c), which every RPM distribution still supported
# has; not PayloadIsZstd, which not every build of it reads, nor those of rpm 4.15 and later
# (CaretInVersions, DynamicBuildRequires, ...).
RPM_414_FEATURES = {
    "BuiltinLuaScripts",
    "CompressedFileNames",
    "ConcurrentAccess",
    "ExplicitPackageProvide",
    "FileCaps",
    "FileDigests",
    "HeaderLoadSortsTags",
    "LargeFiles",
    "PartialHardlinkSets",
    "PayloadFilesHavePrefix",
    "PayloadIsBzip2",
    "PayloadIsLzma",
    "PayloadIsXz",
    "RichDependencies",
    "ScriptletExpansion",
    "ScriptletInterpreterArgs",
    "TildeInVersions",
    "VersionedDependencies",
}
PAYLOADS = {"xz", "gzip"}
# The most a package of the suite's may unpack to: a few MiB are its files.
PAYLOAD_LIMIT = 1 << 30
# The digests rpm -K must find, and find right: with them, what rpm installs is what was packed.
DIGESTS = ("Header SHA256 digest", "Payload SHA256 digest")
# The longest name, or link target, a member of the payload may have.
NAME_LIMIT = 4096
# What every RPM package starts with.
LEAD = b"\xed\xab\xee\xdb"
CPIO_HEADER = re.compile(rb"07070[12][0-9A-Fa-f]{104}")
NOT_CPIO = "its payload is not a cpio archive rpm writes"


def run(*command, binary=False):
    try:
        done = subprocess.run(command, capture_output=True, check=False)
    except FileNotFoundError as error:
        raise Fault(
            f"cannot run {command[0]}: it is not on PATH (Debian's package of that "
            "name gives it)"
        ) from error
    if done.returncode != 0:
        lines = done.stderr.decode(errors="backslashreplace").strip().splitlines()
        raise Fault(f"{command[0]} cannot read it: {lines[-1] if lines else done.returncode}")
    return done.stdout if binary else done.stdout.decode("utf-8", "surrogateescape")


def query(package, format_):
    return run("rpm", "-qp", "--nosignature", "--nodigest", "--qf", format_, package)


def verify_digests(package):
    """That rpm -K finds the digests of the package's header and payload, and every digest it
    has right. Not its signature, which only a release gives, with a key rpm may not have."""
    try:
        done = subprocess.run(
            ["rpm", "-Kv", "--nosignature", package],
            capture_output=True,
            check=False,
            env={**os.environ, "LC_ALL": "C"},
        )
    except FileNotFoundError as error:
        raise Fault(
            "cannot run rpm: it is not on PATH (Debian's package of that name gives " "it)"
        ) from error
    found = set()
    for line in done.stdout.decode(errors="backslashreplace").splitlines()[1:]:
        name, _, result = line.strip().partition(": ")
        if result.startswith("NOTFOUND"):
            continue
        if not result.startswith("OK"):
            raise Fault(f"its {name} does not verify (rpm -K: {result.split(' ')[0]})")
        found.add(name)
    lines = done.stderr.decode(errors="backslashreplace").strip().splitlines()
    if not found:
        # rpm -K does not say that a file is no package at all.
        with open_regular(package) as stream:
            if stream.read(4) != LEAD:
                raise Fault("is not an RPM package")
        raise Fault(f"rpm cannot read it: {lines[-1] if lines else done.returncode}")
    for name in DIGESTS:
        if name not in found:
            raise Fault(f"has no {name} for rpm -K to verify")
    if done.returncode != 0:
        raise Fault(f"rpm -K finds it NOT OK: {lines[-1] if lines else done.returncode}")


class Payload:
    """The cpio archive rpm2cpio writes, read as a stream."""

    def __init__(self, stream):
        self.stream = stream

    def read(self, size):
        """size bytes: a payload that ends before them is not what rpm writes."""
        data = self.stream.read(size)
        if len(data) != size:
            raise EOFError(NOT_CPIO)
        return data

    def skip(self, size, digest=None):
        """The next size bytes, into digest; their head."""
        head = b""
        while size:
            block = self.read(min(size, BLOCK))
            size -= len(block)
            if digest:
                digest.update(block)
            head += block[: HEAD - len(head)]
        return head


def read_cpio(stream, entries, sizes):
    """{path: (SHA-256, head)} of the payload's files. Each member is one the header lists, once,
    and a file of the size it lists: a payload unpacks to what the header says, or is read no
    further."""
    payload, files, seen = Payload(stream), {}, set()
    while True:
        header = payload.read(110)
        if not CPIO_HEADER.fullmatch(header):
            raise Fault(NOT_CPIO)
        fields = [int(header[6 + 8 * i : 14 + 8 * i], 16) for i in range(13)]
        mode, size, name_size = fields[1], fields[6], fields[11]
        if not 1 < name_size <= NAME_LIMIT:
            raise Fault(NOT_CPIO)
        name = payload.read(name_size + (-(110 + name_size) % 4))[:name_size]
        if name[-1] != 0 or 0 in name[:-1]:
            raise Fault(NOT_CPIO)
        name = name[:-1].decode("utf-8", "surrogateescape")
        if name == "TRAILER!!!":
            return files
        path = "/" + name.removeprefix("./").lstrip("/")
        if path not in entries:
            raise Fault(f"its payload holds {path}, which its header does not list")
        if path in seen:
            raise Fault(f"its payload holds {path} twice")
        seen.add(path)
        if mode & 0o170000 == 0o100000:
            if size != sizes[path]:
                raise Fault(
                    f"its payload's {path} is {size} bytes, not the {sizes[path]} its "
                    "header lists"
                )
            digest = hashlib.sha256()
            files[path] = (digest, payload.skip(size, digest))
        elif size > NAME_LIMIT:
            raise Fault(NOT_CPIO)
        else:
            payload.skip(size)
        payload.skip(-size % 4)


def payload_files(package, entries, sizes):
    """{path: (SHA-256, head)} of the files of the package's payload, from rpm2cpio's cpio."""
    with tempfile.TemporaryFile() as errors:
        try:
            process = subprocess.Popen(["rpm2cpio", package], stdout=subprocess.PIPE, stderr=errors)
        except FileNotFoundError as error:
            raise Fault(
                "cannot run rpm2cpio: it is not on PATH (Debian's package of that name " "gives it)"
            ) from error
        fault, ended = None, True
        try:
            files = read_cpio(process.stdout, entries, sizes)
            # rpm writes nothing after the trailer; rpm2cpio checks that it read all it should.
            if process.stdout.read(BLOCK):
                raise Fault("its payload goes on after its cpio trailer")
        except EOFError as error:
            fault = Fault(str(error))
        except Fault as error:
            # What is left is not read: rpm2cpio, which would write it, is ended.
            process.kill()
            fault, ended = error, False
        finally:
            process.stdout.close()
            process.wait()
        # Where rpm2cpio ended by itself, a payload it could not read ends in its own words.
        if ended and process.returncode != 0:
            errors.seek(0)
            lines = errors.read().decode(errors="backslashreplace").strip().splitlines()
            raise Fault(f"rpm2cpio cannot read it: {lines[-1] if lines else process.returncode}")
        if fault:
            raise fault
    return files


def check_elf(path, data, line):
    wanted = ({"ELF32": 1, "ELF64": 2}[line["format"]], {"little": 1, "big": 2}[line["order"]])
    if data[:4] != b"\x7fELF" or (data[4], data[5]) != wanted:
        raise Fault(
            f"{path} is not an {line['format']} {line['order']}-endian ELF file, as "
            f"{line['target']}'s programs are"
        )
    machine = int.from_bytes(data[18:20], "little" if data[5] == 1 else "big")
    if str(machine) != line["machine"]:
        raise Fault(
            f"{path} is for ELF machine {machine}, not {line['target']}'s " f"{line['machine']}"
        )


def archive_files(archive):
    """The regular files of a target's archive, as the RPM installs them: {path: SHA-256}, read
    as tar extracts them, a block at a time."""
    return reading(archive, read_archive)


def read_archive(archive):
    base = os.path.basename(archive).removesuffix(".tar.gz")
    files = {}
    with open_regular(archive) as raw:
        for member, data in tar_members(raw):
            if data is not None:
                digest = hashlib.sha256()
                while block := data.read(BLOCK):
                    digest.update(block)
                path = f"/usr/{member.name.removeprefix(f'{base}/')}"
                for item in MOVED:
                    if path == f"{DOC}/{item}" or path.startswith(f"{DOC}/{item}/"):
                        path = LICENCES + path[len(DOC) :]
                files[path] = digest.hexdigest()
    return files


def check(package, programs, archive, expected):
    """The package's line; expected is {path: SHA-256} of the files of the archive, or None."""
    verify_digests(package)
    name, arch, compressor, source_rpm, version = query(
        package,
        "%{NAME}\\n%{ARCH}\\n%{PAYLOADCOMPRESSOR}\\n%{SOURCERPM}\\n%{VERSION}-%{RELEASE}\\n",
    ).split("\n")[:5]
    if name != NAME:
        raise Fault(f"is the package {name}, not {NAME}")
    if source_rpm != f"{NAME}-{version}.src.rpm":
        raise Fault(f"names the source RPM {source_rpm}, not {NAME}-{version}.src.rpm")
    lines = [row for row in lists.rows("targets") if row["rpm"] == arch]
    if not lines:
        raise Fault(f"is for the RPM architecture {arch}, which no line of cmake/targets.txt names")
    if compressor not in PAYLOADS:
        raise Fault(
            f"its payload is compressed with {compressor}, which rpm 4.14 may not read: "
            f"not {' or '.join(sorted(PAYLOADS))}"
        )
    for requirement in run(
        "rpm", "-qp", "--nosignature", "--nodigest", "--requires", package
    ).splitlines():
        feature = re.fullmatch(r"rpmlib\(([A-Za-z0-9]+)\)( .*)?", requirement)
        if not feature:
            raise Fault(f"requires {requirement}: the static programs need nothing installed")
        if feature.group(1) not in RPM_414_FEATURES:
            raise Fault(f"requires {requirement}, which rpm 4.14 does not have")

    entries, sizes = {}, {}
    for entry in query(
        package,
        "[%{FILEMODES:octal} %{FILEUSERNAME} %{FILEGROUPNAME} %{LONGFILESIZES} %{FILEFLAGS} "
        "%{FILENAMES}\\n]",
    ).splitlines():
        mode, user, group, size, flags, path = entry.split(" ", 5)
        mode, flags = int(mode, 8), int(flags)
        entries[path], sizes[path] = mode, int(size)
        if (user, group) != ("root", "root"):
            raise Fault(f"{path} belongs to {user}:{group}, not root:root")
        licence = path.startswith(f"{LICENCES}/")
        if mode & 0o170000 == 0o100000 and licence != bool(flags & LICENSE_FLAG):
            raise Fault(f"{path} is {'not ' if licence else ''}marked %license")
        if licence and flags & DOC_FLAG:
            raise Fault(f"{path} is marked %doc, which rpm --excludedocs leaves out")
        if mode & 0o170000 == 0o040000:
            if not any(path == top or path.startswith(f"{top}/") for top in (DOC, LICENCES)):
                raise Fault(
                    f"owns the folder {path}, which is not its documentation's or its licences'"
                )
            wanted = 0o755
        elif mode & 0o170000 == 0o100000:
            wanted = 0o755 if path.startswith("/usr/bin/") else 0o644
        else:
            raise Fault(f"{path} is not a file or a folder")
        if mode & 0o7777 != wanted:
            raise Fault(f"{path} has mode {mode & 0o7777:03o}, not {wanted:03o}")

    shipped = sorted(path[len("/usr/bin/") :] for path in entries if path.startswith("/usr/bin/"))
    if programs is not None and shipped != programs:
        raise Fault(
            f"/usr/bin holds {', '.join(shipped) or 'nothing'}, not the programs "
            f"{', '.join(programs)}"
        )
    needed = [f"/usr/share/man/man1/{program}.1.gz" for program in shipped]
    needed += [f"{DOC}/README.md"]
    needed += [
        f"{LICENCES}/{name}" for name in ("LICENSE", "glibc-source.txt", "third-party/README")
    ]
    for path in needed:
        if path not in entries:
            raise Fault(f"lacks {path}")
    # The payload is read no further than the header's sizes, which are refused first.
    if sum(size for path, size in sizes.items() if entries[path] & 0o100000) > PAYLOAD_LIMIT:
        raise Fault(f"unpacks to more than {PAYLOAD_LIMIT >> 30} GiB")

    files = payload_files(package, entries, sizes)
    if sorted(files) != sorted(path for path, mode in entries.items() if mode & 0o100000):
        raise Fault("its payload does not hold the files its header lists")
    for program in shipped:
        check_elf(f"/usr/bin/{program}", files[f"/usr/bin/{program}"][1], lines[0])
    if expected is not None:
        for path in sorted(expected.keys() ^ files.keys()):
            where = "the archive" if path in expected else "the package"
            raise Fault(f"{path} is only in {where}, not in both")
        for path in sorted(files):
            if files[path][0].hexdigest() != expected[path]:
                raise Fault(f"{path} is not the same bytes as in {os.path.basename(archive)}")
    with_archive = f", the files of {os.path.basename(archive)}" if archive else ""
    return (
        f"{os.path.basename(package)}: {NAME} for {arch} ({lines[0]['target']}), "
        f"{len(shipped)} programs{with_archive}, payload {compressor}, requires "
        "only rpmlib features of rpm 4.14"
    )


def main(argv):
    parser = Parser(
        prog="tools/check_rpm.py", usage="%(prog)s [--programs DIR] [--archive ARCHIVE] RPM..."
    )
    parser.add_argument(
        "--programs",
        metavar="DIR",
        help="the folder whose subfolders name the programs /usr/bin must hold",
    )
    parser.add_argument("--archive", help="the target's archive, whose files the package holds")
    parser.add_argument("packages", nargs="+", metavar="RPM")
    args = parser.parse_args(argv[1:])
    if args.archive is not None and len(args.packages) > 1:
        parser.error("--archive goes with one package")
    expected = None
    # The archive first, a fault of it named by it.
    steps = [] if args.archive is None else [(args.archive, False)]
    for name, is_package in steps + [(package, True) for package in args.packages]:
        try:
            if not is_package:
                expected = archive_files(name)
                continue
            if not os.path.isfile(name):
                raise Fault("is not a file")
            programs = None if args.programs is None else program_names(args.programs)
            print(check(name, programs, args.archive, expected))
        except (OSError, lists.ListError) as error:
            say(name, getattr(error, "strerror", None) or error)
            return 1
        except ValueError as error:
            # A Fault, or a value of the header that is not the number it should be.
            say(name, error)
            return 1
    return 0


def say(name, message):
    sys.stderr.write(f"tools/check_rpm.py: {shown(name)}: {shown(message)}\n")


if __name__ == "__main__":
    sys.exit(main(sys.argv))
