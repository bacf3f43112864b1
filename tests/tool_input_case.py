#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
"""Runs one of tools/*.py on bad input, and checks that it refuses it with exactly the one line
expected on standard error, writes nothing to standard output and exits with the status expected.

    tool_input_case.py TOOL WORK_DIR SETUP ARGUMENTS ENVIRONMENT STATUS EXPECTED

TOOL runs in WORK_DIR, made anew with an empty out/ (a DIR for tools/fetch_sources.py), under
LC_ALL=C with HOME and XDG_CACHE_HOME in WORK_DIR, so that no case reaches the user's cache.
SETUP is "-" or what the case is given in WORK_DIR besides:

    truncated                 a.tar.gz, the first half of a whole archive
    not_gzip                  a.tar.gz that is a text file
    empty_archive             a.tar.gz that holds no files
    file_at_top               a.tar.gz that holds one file, README, at its top
    symlink_program           a.tar.gz whose bin/hello, a file, comes again as a symbolic link
    hard_link                 a.tar.gz with bin/hello and a hard link to it, bin/again
    sbom_nested_deeply        likewise, the SBOM arrays nested 200,000 deep
    sbom_array                a.tar.gz whose SBOM is a JSON array, and that SBOM beside it,
                              a.cdx.json
    sbom_without_components   likewise, the SBOM an object without components
    components_object         likewise, the SBOM's components an object
    program_without_hashes    likewise, with bin/hello, whose component has no hashes
    ancestor_without_version  likewise, with a component whose glibc ancestor has no version
    licence_text_missing      likewise, with libc6-dev under LGPL-2.1-or-later and its copyright
                              file, but no third-party/licenses/LGPL-2.1
    member_text_missing       likewise, with mingw-w64-x86-64-dev under ZPL-2.1 and its texts,
                              but one member of its libmingwex.a under LicenseRef-mingw-w64-Lucent,
                              which has no text
    licence_text_empty        likewise, with libc6-dev under LGPL-2.1-or-later, whose text in
                              third-party/licenses/LGPL-2.1 is empty
    member_licence_outside    likewise, with a member of libc++-14-dev's libc++.a under MIT, which
                              the component's Apache-2.0 WITH LLVM-exception does not name
    member_without_hashes     likewise, with mingw-w64-x86-64-dev and its texts, its libmingwex.a
                              with its hashes, and a member of it, strtof.o, with a SHA-256 only
    bom_ref_twice             likewise, with two members of libmingwex.a of one bom-ref
    purl_encoded              likewise, with a component whose purl percent-encodes its
                              version's ":"
    program_hash_wrong        likewise, with bin/hello, whose SHA-256 is another file's
    doubled_slash             a.tar.gz with a/README.md and a//README.md, which tar unpacks over it
    trailing_garbage          a.tar.gz with bytes after its gzip stream
    huge_member               a.tar.gz whose one member says it holds 2 GiB
    after_invalid_header      a.tar.gz with a/README.md, a header whose checksum is zeroed, and
                              then a/bin/evil, a symbolic link to /etc/passwd
    after_end                 a.tar.gz with a/README.md and the archive's end, and then a/bin/evil
    zeros_after_end           a.tar.gz with a/README.md and then 2 MiB of zeros, 2 KiB packed
    extra_file                a.tar.gz with what a build with the shared runtimes installs of the
                              program bin/hello, and share/extra
    extra_folder              likewise, and the empty folder share/extra/
    launcher_without_wasm     likewise, and share/console_suite/wasi-run.mjs, though bin/hello is
                              no WebAssembly module
    fifo                      a.tar.gz, a FIFO, which no one writes
    fifo_sbom                 a.tar.gz that holds an SBOM, and a FIFO beside it, a.cdx.json
    device                    a.tar.gz, a symbolic link to /dev/zero
    zip_encrypted             a.zip with a/README.md, encrypted
    zip_method                a.zip with a/README.md, compressed by method 99
    rpm_text                  a.rpm, a text file
    rpm_digest_wrong          a.rpm of console_suite, a byte of whose payload is changed, which
                              unpacks as before
    rpm_without_digest        a.rpm of console_suite without a digest of its payload
    rpm_listed_huge           a.rpm of console_suite whose header lists a /usr/bin/hello of 2 GiB
    rpm_bomb                  a.rpm of console_suite of 2 MiB, whose header lists /usr/bin/hello
                              of 6 bytes, and whose payload holds it of 2 GiB
    rpm_cpio_malformed        a.rpm of console_suite whose payload's first header is no cpio
                              header
    rpm_licence_unmarked      a.rpm of console_suite whose licences are not marked %license
    rpm_other_source          a.rpm of console_suite that names console_suite-1.0.0-2.src.rpm
                              as its source RPM
    endless_input             nothing, but standard input is /dev/zero, which has no end
    non_utf8_name             a\xff.tar.gz, a text file whose name is no UTF-8
    file                      a regular file, file
    proc                      nothing; skipped where there is no /proc/1, in which no folder can
                              be made

The rpm_ cases are skipped where rpm or rpm2cpio is not installed, the FIFOs where this file system
has none, and device where /dev/zero is not a character device.

ARGUMENTS are separated by spaces, "-" for none; ENVIRONMENT is "-" or NAME=VALUE items separated
by spaces. In them and in EXPECTED, @work@ stands for WORK_DIR and @ff@ for the byte 0xff.
EXPECTED is standard error without its line end.
"""

import gzip
import hashlib
import io
import json
import os
import shutil
import stat
import struct
import sys
import tarfile
import zipfile
from pathlib import Path

# Run from the source tree: no bytecode cache is written into it.
sys.dont_write_bytecode = True
import harness  # noqa: E402

TOOL, WORK, SETUP, ARGUMENTS, ENVIRONMENT, STATUS, EXPECTED = sys.argv[1:8]
TOOL, WORK = Path(TOOL).resolve(), Path(WORK).resolve()
SBOM = "a/share/doc/console_suite/a.cdx.json"
HELLO = {
    "type": "application",
    "name": "hello",
    "properties": [{"name": "console_suite:path", "value": "bin/hello"}],
}


def archive(files, cut=False, links=()):
    """a.tar.gz with files {path: bytes}, programs in bin/ executable, a path ending in "/" a
    folder, then links (name, kind, target); the whole of it or its first half."""
    stream = io.BytesIO()
    with gzip.GzipFile(fileobj=stream, mode="wb", mtime=0) as packed:
        with tarfile.open(fileobj=packed, mode="w") as tar:
            for name, data in files.items():
                info = tarfile.TarInfo(name)
                info.size = len(data)
                info.mode = 0o755 if "/bin/" in name or name.endswith("/") else 0o644
                info.type = tarfile.DIRTYPE if name.endswith("/") else tarfile.REGTYPE
                tar.addfile(info, io.BytesIO(data))
            for name, kind, target in links:
                info = tarfile.TarInfo(name)
                info.type, info.linkname = kind, target
                tar.addfile(info)
    data = stream.getvalue()
    (WORK / "a.tar.gz").write_bytes(data[: len(data) // 2] if cut else data)


def huge_member():
    """a.tar.gz holding bin/hello of 2 GiB, of which only the header is written: a reader that
    trusts the size reads to the end of what is there and stops."""
    info = tarfile.TarInfo("a/bin/hello")
    info.size, info.mode = 2 << 30, 0o755
    with gzip.GzipFile(WORK / "a.tar.gz", "wb", mtime=0) as packed:
        packed.write(info.tobuf(format=tarfile.GNU_FORMAT))


def member(name, data=b"", kind=tarfile.REGTYPE, target=""):
    """A tar member's blocks: its header and its data."""
    info = tarfile.TarInfo(name)
    info.size, info.type, info.linkname, info.mode = len(data), kind, target, 0o644
    return info.tobuf(format=tarfile.GNU_FORMAT) + data + bytes(-len(data) % tarfile.BLOCKSIZE)


def tar_blocks(*blocks):
    """a.tar.gz of these blocks as they are."""
    with gzip.GzipFile(WORK / "a.tar.gz", "wb", mtime=0) as packed:
        for block in blocks:
            packed.write(block)


def invalid(header):
    """The member with its header's checksum zeroed, which tar skips as an invalid header."""
    return header[:148] + bytes(8) + header[156:]


EVIL = member("a/bin/evil", kind=tarfile.SYMTYPE, target="/etc/passwd")
END = bytes(2 * tarfile.BLOCKSIZE)


def installed(extra):
    """a.tar.gz with what a build of the program hello with the shared runtimes installs, and
    extra {path: bytes}."""
    archive(
        {
            "a/bin/hello": b"hello\n",
            "a/share/man/man1/hello.1.gz": b"page\n",
            "a/share/doc/console_suite/README.md": b"readme\n",
            "a/share/doc/console_suite/LICENSE": b"licence\n",
            **extra,
        }
    )


def fifo(name):
    os.mkfifo(WORK / name)


def zip_archive(patch):
    """a.zip with a/README.md, each of its headers' bytes then patched: patch(header, offset)
    where offset is that of the header's flags."""
    with zipfile.ZipFile(WORK / "a.zip", "w") as stream:
        info = zipfile.ZipInfo("a/README.md", (1980, 1, 1, 0, 0, 0))
        info.external_attr = 0o100644 << 16
        stream.writestr(info, b"readme\n")
    data = bytearray((WORK / "a.zip").read_bytes())
    # The local header's flags are 6 bytes after its signature, the central directory's 8.
    for signature, flags in ((b"PK\x03\x04", 6), (b"PK\x01\x02", 8)):
        patch(data, data.index(signature) + flags)
    (WORK / "a.zip").write_bytes(data)


def rpm_header(region, tags):
    """An RPM header: its region, then tags {tag: (type, value)}, a string or a list."""
    index, store = [], bytearray()
    for tag, (kind, value) in sorted(tags.items()):
        store += bytes(-len(store) % {3: 2, 4: 4}.get(kind, 1))
        index.append(struct.pack(">IIiI", tag, kind, len(store), 1 if kind == 6 else len(value)))
        if kind == 6:
            store += value.encode() + b"\0"
        elif kind == 8:
            store += b"".join(item.encode() + b"\0" for item in value)
        else:
            store += b"".join(struct.pack({3: ">H", 4: ">I"}[kind], item) for item in value)
    # The region's entry points to its trailer, which holds the size of its index.
    index.insert(0, struct.pack(">IIiI", region, 7, len(store), 16))
    store += struct.pack(">IIiI", region, 7, -16 * len(index), 16)
    return (
        b"\x8e\xad\xe8\x01"
        + bytes(4)
        + struct.pack(">II", len(index), len(store))
        + b"".join(index)
        + store
    )


def cpio_member(name, mode, size):
    """The header and name of a member of a cpio (newc) archive, padded."""
    fields = [1, mode, 0, 0, 1, 0, size, 0, 0, 0, 0, len(name) + 1, 0]
    head = b"070701" + b"".join(b"%08X" % field for field in fields) + name.encode() + b"\0"
    return head + bytes(-len(head) % 4)


DOC = "/usr/share/doc/console_suite"
LICENCES = "/usr/share/licenses/console_suite"
# What a package of the program hello installs: {path: bytes}.
PACKAGED = {
    "/usr/bin/hello": b"hello\n",
    "/usr/share/man/man1/hello.1.gz": b"page\n",
    f"{DOC}/README.md": b"text\n",
    **{
        f"{LICENCES}/{name}": b"text\n"
        for name in ("LICENSE", "glibc-source.txt", "third-party/README")
    },
}
# rpm's file flag of a %license file.
LICENSE_FLAG = 1 << 7
CPIO_TRAILER = cpio_member("TRAILER!!!", 0, 0)


def rpm(
    payload=None,
    listed=None,
    digest=True,
    changed=False,
    licence=True,
    source_rpm="console_suite-1.0.0-1.src.rpm",
):
    """a.rpm of console_suite for x86_64, whose header lists PACKAGED, /usr/bin/hello of listed
    bytes where given, with a payload: (gzip stream, its size unpacked), or that of PACKAGED;
    with the digests of its header and, where digest, its payload; where changed, a byte of that
    payload changed after them: one of its gzip stream's time, which unpacks as before. Its
    licences are marked %license where licence, and it names source_rpm as its source RPM."""
    names = sorted(PACKAGED)
    if payload is None:
        cpio = (
            b"".join(
                cpio_member(
                    "." + name, 0o100755 if "/bin/" in name else 0o100644, len(PACKAGED[name])
                )
                + PACKAGED[name]
                + bytes(-len(PACKAGED[name]) % 4)
                for name in names
            )
            + CPIO_TRAILER
        )
        payload = (gzip.compress(cpio, mtime=0), len(cpio))
    payload, size = payload
    folders = sorted({name.rsplit("/", 1)[0] + "/" for name in names})
    sizes = [
        listed if listed and name == "/usr/bin/hello" else len(PACKAGED[name]) for name in names
    ]
    tags = {
        1000: (6, "console_suite"),
        1001: (6, "1.0.0"),
        1002: (6, "1"),
        1021: (6, "linux"),
        1022: (6, "x86_64"),
        1028: (4, sizes),
        1030: (3, [0o100755 if "/bin/" in name else 0o100644 for name in names]),
        1037: (
            4,
            [LICENSE_FLAG if licence and name.startswith(LICENCES) else 0 for name in names],
        ),
        1039: (8, ["root"] * len(names)),
        1040: (8, ["root"] * len(names)),
        1044: (6, source_rpm),
        # rpmlib(PayloadFilesHavePrefix) <= 4.0-1, as rpmbuild writes it.
        1048: (4, [0x1000000 | 0x8 | 0x2]),
        1049: (8, ["rpmlib(PayloadFilesHavePrefix)"]),
        1050: (8, ["4.0-1"]),
        1116: (4, [folders.index(name.rsplit("/", 1)[0] + "/") for name in names]),
        1117: (8, [name.rsplit("/", 1)[1] for name in names]),
        1118: (8, folders),
        1124: (6, "cpio"),
        1125: (6, "gzip"),
        1126: (6, "9"),
    }
    if digest:
        # The payload's SHA-256 (algorithm 8).
        tags.update({5092: (8, [hashlib.sha256(payload).hexdigest()]), 5093: (4, [8])})
    header = rpm_header(63, tags)
    # The header's SHA-256, the size of header and payload, and the payload's unpacked.
    signature = rpm_header(
        62,
        {
            273: (6, hashlib.sha256(header).hexdigest()),
            1000: (4, [len(header) + len(payload)]),
            1007: (4, [size]),
        },
    )
    lead = (
        b"\xed\xab\xee\xdb\x03\x00"
        + struct.pack(">HH", 0, 1)
        + b"console_suite-1.0.0-1".ljust(66, b"\0")
        + struct.pack(">HH", 1, 5)
        + bytes(16)
    )
    if changed:
        payload = payload[:4] + bytes([payload[4] ^ 1]) + payload[5:]
    (WORK / "a.rpm").write_bytes(lead + signature + bytes(-len(signature) % 8) + header + payload)


def rpm_bomb():
    """a.rpm whose payload holds /usr/bin/hello of 2 GiB of zeros: gzip streams one after the
    other, the same 1 KiB that unpacks to 1 MiB 2048 times."""
    size = 2 << 30
    zeros = gzip.compress(bytes(1 << 20), mtime=0)
    head = cpio_member("./usr/bin/hello", 0o100755, size)
    payload = (
        gzip.compress(head, mtime=0) + zeros * (size >> 20) + gzip.compress(CPIO_TRAILER, mtime=0)
    )
    rpm((payload, len(head) + size + len(CPIO_TRAILER)))


def with_sbom_text(text, files=None):
    """An archive that holds an SBOM of that text and files, and its SBOM beside it."""
    archive({SBOM: text, **(files or {})})
    (WORK / "a.cdx.json").write_bytes(text)


def with_sbom(sbom, files=None):
    with_sbom_text(json.dumps(sbom).encode(), files)


MINGW_NOTICES = {
    "a/share/doc/console_suite/third-party/copyright/mingw-w64-x86-64-dev": b"notices\n",
    "a/share/doc/console_suite/third-party/licenses/ZPL-2.1": b"ZPL\n",
}


def fixture_hashes(text, sha512=True):
    """The hashes an SBOM gives of a file of that text."""
    digests = [{"alg": "SHA-256", "content": hashlib.sha256(text).hexdigest()}]
    if sha512:
        digests.append({"alg": "SHA-512", "content": hashlib.sha512(text).hexdigest()})
    return digests


def strtof_member(number, sha512=True):
    """The Nth member strtof.o of libmingwex.a, as the SBOM lists one of several of a name."""
    return {
        "type": "file",
        "bom-ref": f"mingw#libmingwex.a(strtof.o)[{number}]",
        "name": "strtof.o",
        "licenses": [{"expression": "ZPL-2.1"}],
        "hashes": fixture_hashes(b"strtof %d" % number, sha512),
    }


def package_archive(package, licence, archive, members, **fields):
    """A runtime package's SBOM component holding one archive of that licence and its members;
    fields (bom_ref, hashes) are the package's reference and the archive's hashes, where given."""
    library = {"type": "library", "name": package, "licenses": [{"expression": licence}]}
    if "bom_ref" in fields:
        library["bom-ref"] = fields["bom_ref"]
    file = {"type": "file", "name": archive, "licenses": [{"expression": licence}]}
    if "hashes" in fields:
        file["hashes"] = fields["hashes"]
    file["components"] = members
    library["components"] = [file]
    return library


def sbom_member(name, licence):
    return {"type": "file", "name": name, "licenses": [{"expression": licence}]}


def mingw_component(members):
    return package_archive(
        "mingw-w64-x86-64-dev",
        "ZPL-2.1",
        "libmingwex.a",
        members,
        bom_ref="mingw",
        hashes=fixture_hashes(b"libmingwex"),
    )


SETUPS = {
    "-": lambda: None,
    "truncated": lambda: archive(
        {SBOM: b'{"components": []}', "a/bin/hello": b"hello\n"}, cut=True
    ),
    "not_gzip": lambda: (WORK / "a.tar.gz").write_text("not an archive\n", encoding="utf-8"),
    "empty_archive": lambda: archive({}),
    "file_at_top": lambda: archive({"README": b"a file at the top\n"}),
    "sbom_array": lambda: with_sbom([]),
    "sbom_without_components": lambda: with_sbom({}),
    "components_object": lambda: with_sbom({"components": {}}),
    "program_without_hashes": lambda: with_sbom(
        {"components": [HELLO]}, {"a/bin/hello": b"hello\n"}
    ),
    "ancestor_without_version": lambda: with_sbom(
        {
            "components": [
                {
                    "type": "library",
                    "name": "libc6-dev",
                    "pedigree": {"ancestors": [{"type": "library", "name": "glibc"}]},
                }
            ]
        }
    ),
    "symlink_program": lambda: archive(
        {"a/bin/hello": b"hello\n"}, links=[("a/bin/hello", tarfile.SYMTYPE, "/bin/sh")]
    ),
    "hard_link": lambda: archive(
        {"a/bin/hello": b"hello\n"}, links=[("a/bin/again", tarfile.LNKTYPE, "a/bin/hello")]
    ),
    "sbom_nested_deeply": lambda: with_sbom_text(b"[" * 200000 + b"]" * 200000),
    "licence_text_missing": lambda: with_sbom(
        {
            "components": [
                {
                    "type": "library",
                    "name": "libc6-dev",
                    "licenses": [{"expression": "LGPL-2.1-or-later"}],
                }
            ]
        },
        {"a/share/doc/console_suite/third-party/copyright/libc6-dev": b"notices\n"},
    ),
    "member_text_missing": lambda: with_sbom(
        {
            "components": [
                package_archive(
                    "mingw-w64-x86-64-dev",
                    "ZPL-2.1",
                    "libmingwex.a",
                    [sbom_member("gdtoa.o", "LicenseRef-mingw-w64-Lucent")],
                )
            ]
        },
        MINGW_NOTICES,
    ),
    "licence_text_empty": lambda: with_sbom(
        {
            "components": [
                {
                    "type": "library",
                    "name": "libc6-dev",
                    "licenses": [{"expression": "LGPL-2.1-or-later"}],
                }
            ]
        },
        {
            "a/share/doc/console_suite/third-party/copyright/libc6-dev": b"notices\n",
            "a/share/doc/console_suite/third-party/licenses/LGPL-2.1": b"",
        },
    ),
    "member_without_hashes": lambda: with_sbom(
        {"components": [mingw_component([strtof_member(1, sha512=False)])]}, MINGW_NOTICES
    ),
    "bom_ref_twice": lambda: with_sbom(
        {"components": [mingw_component([strtof_member(1), strtof_member(1)])]}, MINGW_NOTICES
    ),
    "member_licence_outside": lambda: with_sbom(
        {
            "components": [
                package_archive(
                    "libc++-14-dev",
                    "Apache-2.0 WITH LLVM-exception",
                    "libc++.a",
                    [sbom_member("abort_message.cpp.o", "MIT")],
                )
            ]
        },
        {
            "a/share/doc/console_suite/third-party/copyright/libc++-14-dev": b"notices\n",
            "a/share/doc/console_suite/third-party/licenses/Apache-2.0": b"Apache\n",
            "a/share/doc/console_suite/third-party/licenses/LLVM-exception": b"LLVM\n",
            "a/share/doc/console_suite/third-party/licenses/MIT": b"MIT\n",
        },
    ),
    "purl_encoded": lambda: with_sbom(
        {
            "components": [
                {
                    "type": "library",
                    "name": "libc++-14-dev-wasm32",
                    "purl": "pkg:deb/debian/libc%2B%2B-14-dev-wasm32@1%3A14.0.6-12?arch=all",
                    "licenses": [],
                }
            ]
        },
        {"a/share/doc/console_suite/third-party/copyright/libc++-14-dev-wasm32": b"notices\n"},
    ),
    "program_hash_wrong": lambda: with_sbom(
        {
            "components": [
                dict(
                    HELLO,
                    hashes=[
                        {"alg": "SHA-256", "content": hashlib.sha256(b"other\n").hexdigest()},
                        {"alg": "SHA-512", "content": hashlib.sha512(b"hello\n").hexdigest()},
                    ],
                )
            ]
        },
        {"a/bin/hello": b"hello\n"},
    ),
    "doubled_slash": lambda: archive({"a/README.md": b"readme\n", "a//README.md": b"other\n"}),
    "trailing_garbage": lambda: (
        archive({"a/README.md": b"readme\n"}),
        open(WORK / "a.tar.gz", "ab").write(b"garbage\n"),
    ),
    "huge_member": huge_member,
    "after_invalid_header": lambda: tar_blocks(
        member("a/README.md", b"readme\n"),
        invalid(member("a/share/hidden", b"hidden\n")),
        EVIL,
        END,
    ),
    "after_end": lambda: tar_blocks(member("a/README.md", b"readme\n"), END, EVIL, END),
    "zeros_after_end": lambda: tar_blocks(member("a/README.md", b"readme\n"), END, bytes(2 << 20)),
    "extra_file": lambda: installed({"a/share/extra": b"extra\n"}),
    "extra_folder": lambda: installed({"a/share/extra/": b""}),
    "launcher_without_wasm": lambda: installed({"a/share/console_suite/wasi-run.mjs": b"run\n"}),
    "fifo": lambda: fifo("a.tar.gz"),
    "fifo_sbom": lambda: (
        with_sbom({"components": []}),
        (WORK / "a.cdx.json").unlink(),
        fifo("a.cdx.json"),
    ),
    "device": lambda: (WORK / "a.tar.gz").symlink_to("/dev/zero"),
    "zip_encrypted": lambda: zip_archive(
        lambda data, flags: data.__setitem__(flags, data[flags] | 0x1)
    ),
    # The method follows the flags.
    "zip_method": lambda: zip_archive(
        lambda data, flags: data.__setitem__(
            slice(flags + 2, flags + 4), (99).to_bytes(2, "little")
        )
    ),
    "rpm_text": lambda: (WORK / "a.rpm").write_text("not a package\n", encoding="utf-8"),
    "rpm_digest_wrong": lambda: rpm(changed=True),
    "rpm_without_digest": lambda: rpm(digest=False),
    "rpm_listed_huge": lambda: rpm(listed=2 << 30),
    "rpm_bomb": rpm_bomb,
    "rpm_cpio_malformed": lambda: rpm((gzip.compress(b"070701" + b"Z" * 104, mtime=0), 110)),
    "rpm_licence_unmarked": lambda: rpm(licence=False),
    "rpm_other_source": lambda: rpm(source_rpm="console_suite-1.0.0-2.src.rpm"),
    "endless_input": lambda: None,
    "non_utf8_name": lambda: (WORK / os.fsdecode(b"a\xff.tar.gz")).write_bytes(b"not gzip\n"),
    "file": lambda: (WORK / "file").write_text("a file\n", encoding="utf-8"),
    "proc": lambda: None,
}


def unexpressed():
    """Why this machine cannot express the case, or None."""
    if SETUP == "proc" and not os.path.isdir("/proc/1"):
        return "there is no /proc/1, in which no folder can be made"
    if SETUP.startswith("rpm_"):
        for command in ("rpm", "rpm2cpio"):
            if not shutil.which(command):
                return f"{command}, which reads the package, is not installed (Debian: rpm)"
    if SETUP.startswith("fifo"):
        try:
            fifo("probe")
        except OSError as error:
            return f"no FIFO can be made here: {error.strerror}"
        (WORK / "probe").unlink()
    if SETUP == "device" and not (
        os.path.exists("/dev/zero") and stat.S_ISCHR(os.stat("/dev/zero").st_mode)
    ):
        return "/dev/zero is not a character device here"
    return None


def expand(text):
    """@work@ is WORK_DIR, @ff@ the byte 0xff, which is no UTF-8, as the file system gives it."""
    return text.replace("@work@", str(WORK)).replace("@ff@", os.fsdecode(b"\xff"))


class ToolInput(harness.TestCase):
    def test_refusal(self):
        shutil.rmtree(WORK, ignore_errors=True)
        (WORK / "out").mkdir(parents=True)
        why = unexpressed()
        if why:
            self.skipTest(why)
        SETUPS[SETUP]()
        env = {
            "PATH": os.environ.get("PATH", ""),
            "LC_ALL": "C",
            "HOME": str(WORK / "home"),
            "XDG_CACHE_HOME": str(WORK / "cache"),
        }
        if ENVIRONMENT != "-":
            env.update(item.split("=", 1) for item in expand(ENVIRONMENT).split(" "))
        arguments = [] if ARGUMENTS == "-" else expand(ARGUMENTS).split(" ")
        # By python's own path, which a case whose PATH finds nothing still reaches.
        with open("/dev/zero" if SETUP == "endless_input" else os.devnull, "rb") as stdin:
            done = harness.run([sys.executable, TOOL, *arguments], cwd=WORK, env=env, stdin=stdin)
        expected = f"{expand(EXPECTED)}\n".encode()
        self.assertRan(done, int(STATUS), stdout=b"", stderr=expected)


if __name__ == "__main__":
    harness.main()
