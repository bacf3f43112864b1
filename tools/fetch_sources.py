#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
"""Puts Debian source packages (.dsc, .orig.tar.*, .debian.tar.* or a native .tar.*) into a
release folder, at exactly the versions asked for: the corresponding source of the glibc that
the static Linux programs contain.

    tools/fetch_sources.py DIR [NAME=VERSION...]   the packages named, or "NAME VERSION" lines
                                                   on standard input where none is named
                                                   (tools/glibc_sources.py lists them from SBOMs)

They come through apt's source support from the archive this machine is configured with (apt's
own configuration, or the one APT_CONFIG names): a private apt configuration beside the cache
has the same entries, as deb-src, with their keyrings, so apt checks the archive's signatures on
its index. Every file, downloaded or kept from before in ${XDG_CACHE_HOME:-~/.cache}/
console_suite/sources, must have the SHA-256 sum that index gives it: a file that has not (cut
short by an interrupted download, changed) is fetched again, and one the archive delivers other
than its index says fails.

Exit status 3 means the archive lists the version but did not deliver its files (an archive that
serves its index and not its pool, or none reached); any other failure is 1.
"""

import hashlib
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

PROG = "tools/fetch_sources.py"
NOT_DELIVERED = 3
NAME = re.compile(r"[a-z0-9][a-z0-9+.-]+")
VERSION = re.compile(r"[0-9A-Za-z.+~:-]+")
# apt reads only files of these names in sources.list.d.
PART = re.compile(r"[A-Za-z0-9_.-]+\.(list|sources)")
# A source package's file: a plain name, never a path.
FILE = re.compile(r"[A-Za-z0-9][A-Za-z0-9+._~-]*")


def fail(message, status=1):
    # One line: bytes of a path that are no UTF-8, and control characters, as \xNN.
    text = message.encode("utf-8", "surrogateescape").decode("utf-8", "backslashreplace")
    text = re.sub(r"[\x00-\x1f\x7f]", lambda match: f"\\x{ord(match.group()):02x}", text)
    sys.stderr.write(f"{PROG}: {text}\n")
    sys.exit(status)


def run(*command, **options):
    try:
        return subprocess.run(command, check=False, text=True, capture_output=True, **options)
    except FileNotFoundError:
        fail(f"cannot run {command[0]}: it is not on PATH (apt fetches the source packages)")
    except OSError as error:
        fail(f"cannot run {command[0]}: {error.strerror}")


# Fetching: the private apt configuration and the cache.


def system_sources(binary=False):
    """The system's apt sources as deb-src entries, or as they are for binary packages: (file
    name, text) of each one."""
    shown = run(
        "apt-config", "shell", "LIST", "Dir::Etc::sourcelist/f", "PARTS", "Dir::Etc::sourceparts/d"
    )
    paths = dict(re.findall(r"^(LIST|PARTS)='(.*)'$", shown.stdout, re.M))
    files = [Path(paths["LIST"])] if "LIST" in paths else []
    if "PARTS" in paths and Path(paths["PARTS"]).is_dir():
        files += sorted(p for p in Path(paths["PARTS"]).iterdir() if PART.fullmatch(p.name))
    derived = []
    for path in files:
        if not path.is_file():
            continue
        try:
            text = path.read_text(encoding="utf-8")
        except UnicodeDecodeError:
            fail(f"{path}: apt's source list is not UTF-8 text")
        if binary:
            derived.append((path.name, text))
            continue
        if path.suffix == ".sources":
            # deb822 stanzas: each entry that has binary packages gets their sources instead.
            text = re.sub(r"^Types:[ \t]*\S.*$", "Types: deb-src", text, flags=re.M | re.I)
        else:
            text = re.sub(r"^([ \t]*)deb([ \t])", r"\1deb-src\2", text, flags=re.M)
        derived.append((path.name, text))
    if not derived:
        fail("this machine has no apt sources to take the source packages from")
    return derived


class Archive:
    """apt, run with a private configuration whose only sources are the system's as deb-src (or,
    binary, as they are, for this machine's own architecture alone, which lists the packages of
    every architecture too)."""

    def __init__(self, home, binary=False):
        self.home = home
        self.binary = binary
        self.updated = False
        self.config = home / "apt.conf"

    def update(self):
        if self.updated:
            return
        # apt.conf's strings are quoted, with no escape for a quote.
        if re.search(r'["\x00-\x1f\x7f]', str(self.home)):
            fail(
                f"cannot keep apt's configuration in {self.home}: its path holds a quote or a "
                "control character"
            )
        # Read before the old entries go, so that a machine without apt leaves them as they were.
        sources = system_sources(self.binary)
        parts = self.home / "sources.list.d"
        shutil.rmtree(parts, ignore_errors=True)
        for folder in ("sources.list.d", "state/lists/partial", "cache/archives/partial"):
            (self.home / folder).mkdir(parents=True, exist_ok=True)
        for name, text in sources:
            (parts / name).write_text(text, encoding="utf-8")
        self.config.write_text(
            f'Dir::State "{self.home}/state";\n'
            f'Dir::Cache "{self.home}/cache";\n'
            'Dir::Etc::sourcelist "/dev/null";\n'
            f'Dir::Etc::sourceparts "{parts}";\n' + (self.binary_settings() if self.binary else ""),
            encoding="utf-8",
        )
        done = self.apt("apt-get", "update", "-qq")
        if done.returncode != 0:
            fail(f"apt-get update failed: {last_error(done)}")
        self.updated = True

    def binary_settings(self):
        native = run("dpkg", "--print-architecture").stdout.strip()
        if not re.fullmatch(r"[a-z0-9-]+", native):
            fail("dpkg names no architecture of this machine")
        # What this machine has installed is no part of the archive's index.
        return (
            f'APT::Architectures {{ "{native}"; }};\nAcquire::Languages "none";\n'
            'Dir::State::status "/dev/null";\n'
        )

    def apt(self, *command, cwd=None):
        env = dict(os.environ, APT_CONFIG=str(self.config), LC_ALL="C")
        return run(*command, env=env, cwd=cwd)

    def indexed(self, name, version):
        """{file: SHA-256} of the source package, as the archive's signed index lists it."""
        self.update()
        offered = self.apt("apt-cache", "showsrc", "--only-source", name).stdout
        stanzas = [stanza for stanza in re.split(r"\n\s*\n", offered) if stanza.strip()]
        versions = [
            match.group(1)
            for stanza in stanzas
            for match in [re.search(r"^Version: (\S+)$", stanza, re.M)]
            if match
        ]
        if version not in versions:
            fail(
                f"the archive no longer offers the source of {name} {version}"
                f" (it has {', '.join(versions) or 'none'})"
            )
        stanza = stanzas[versions.index(version)]
        block = re.search(r"^Checksums-Sha256:[ \t]*\n((?:[ \t]+\S.*\n?)+)", stanza, re.M)
        if not block:
            fail(f"the archive's index lists no SHA-256 sums for {name} {version}")
        files = {}
        for line in block.group(1).splitlines():
            digest, _, file = line.split()
            if not FILE.fullmatch(file) or not re.fullmatch(r"[0-9a-f]{64}", digest):
                fail(f"the archive's index names '{file}' for {name} {version}, not a file name")
            files[file] = digest
        return files

    def download(self, name, version, folder):
        got = self.apt(
            "apt-get",
            "source",
            "--download-only",
            "--only-source",
            "-qq",
            f"{name}={version}",
            cwd=folder,
        )
        if got.returncode != 0:
            error = last_error(got)
            if "Hash Sum mismatch" in error or "Hashes of expected file" in error:
                fail(
                    f"the archive delivered the source of {name} {version} other than its "
                    f"signed index says: {error}"
                )
            fail(
                f"the archive did not deliver the source of {name} {version}: {error}",
                NOT_DELIVERED,
            )
        # From a file: archive apt links to the files: the cache keeps copies.
        for link in folder.iterdir():
            if link.is_symlink():
                target = link.resolve()
                link.unlink()
                shutil.copyfile(target, link)


def last_error(result):
    lines = [
        line for line in (result.stderr + result.stdout).splitlines() if line.startswith("E: ")
    ]
    return (lines or ["(no message)"])[0][3:]


def sha256(path):
    digest = hashlib.sha256()
    with open(path, "rb") as stream:
        for chunk in iter(lambda: stream.read(1 << 20), b""):
            digest.update(chunk)
    return digest.hexdigest()


def verified(cache, files):
    """Whether the cache holds every file with its sum; a file without it is removed."""
    whole = True
    for file, digest in files.items():
        path = cache / file
        if path.is_symlink() or path.exists() and not (path.is_file() and sha256(path) == digest):
            path.unlink()
        whole = whole and path.is_file()
    return whole


def place(files, out):
    """Copies the files into the release, where a file of the same name may only be the same."""
    copies = []
    for source in dict.fromkeys(files):
        target = out / source.name
        if target.exists() or target.is_symlink():
            if not (target.is_file() and sha256(target) == sha256(source)):
                fail(f"{target} is in the way")
        else:
            copies.append((source, target))
    for source, target in copies:
        shutil.copyfile(source, target)
        target.chmod(0o644)
        print(target.name)


def cache_folders(name):
    """The suite's cache folder, and its folder name in it, made; refuses in one line where
    neither XDG_CACHE_HOME nor a home folder says where it is, or it cannot be made."""
    try:
        home = Path(os.getenv("XDG_CACHE_HOME") or Path.home() / ".cache") / "console_suite"
    except RuntimeError:
        fail("there is no home folder to keep the downloads in: set XDG_CACHE_HOME")
    cache = home / name
    try:
        cache.mkdir(parents=True, exist_ok=True)
    except OSError as error:
        fail(f"cannot make the cache folder {cache}: {error.strerror}")
    return home, cache


def fetch(out, wanted):
    home, cache = cache_folders("sources")
    archive = Archive(home / "apt")
    files = []
    for name, version in wanted:
        indexed = archive.indexed(name, version)
        if not verified(cache, indexed):
            # Into a folder of its own, so that a download cut short leaves nothing in the cache.
            partial = cache / ".partial"
            shutil.rmtree(partial, ignore_errors=True)
            partial.mkdir()
            archive.download(name, version, partial)
            for file in indexed:
                if (partial / file).is_file() and not (cache / file).is_file():
                    (partial / file).rename(cache / file)
            shutil.rmtree(partial)
            if not verified(cache, indexed):
                fail(
                    f"the archive delivered the source of {name} {version} other than its "
                    "signed index says"
                )
        files += [cache / file for file in indexed]
    place(files, out)


def parse_wanted(items):
    wanted = []
    for item in items:
        name, _, version = item.replace("=", " ", 1).replace("\t", " ").partition(" ")
        version = version.strip()
        if not NAME.fullmatch(name) or not VERSION.fullmatch(version):
            shown = item if len(item) <= 80 else item[:80] + "..."
            fail(f"not a source package and its version: '{shown}'")
        wanted.append((name, version))
    return list(dict.fromkeys(wanted))


def reason(error):
    """An OSError as one line: the file, and the system's text."""
    if error.filename is None:
        return error.strerror or str(error)
    return f"{error.filename}: {error.strerror}"


def arguments(argv, usage, what):
    """DIR, a folder, and the items after it, or, without any, those of standard input, one a
    line; refuses in one line what is not so. what: the items' name, "source package"."""
    if not argv or argv[0].startswith("-"):
        fail(f"usage: {usage}")
    out = Path(argv[0])
    if not out.is_dir():
        fail(f"{out} is not a folder")
    # A list is a few lines: more than this is no such list.
    text = "" if argv[1:] else sys.stdin.read(1 << 20)
    if len(text) >= 1 << 20:
        fail(f"standard input is larger than a list of {what}s can be")
    items = argv[1:] or [line.strip() for line in text.splitlines() if line.strip()]
    # A release whose list came out empty would go without the source it owes.
    if not items:
        fail(f"no {what} named")
    return out, items


def main(argv):
    out, items = arguments(argv, "fetch_sources.py DIR [NAME=VERSION...]", "source package")
    try:
        fetch(out, parse_wanted(items))
    # What else the system refuses, such as a DIR that cannot be written, in one line too.
    except OSError as error:
        fail(reason(error))


if __name__ == "__main__":
    try:
        main(sys.argv[1:])
    except KeyboardInterrupt:
        fail("interrupted: the release folder may hold part of the sources", 130)
