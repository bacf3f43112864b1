#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
"""Debian's C and C++ runtime packages of other architectures (libc6, libstdc++6 and what they
depend on), as the archive this machine is configured with serves them now, for the Debian
packages of those architectures:

    tools/debian_runtimes.py unpack DIR ARCH...   each package of ARCH unpacked as a package
                                                  build tree (dpkg-deb -R), DIR/ARCH/PACKAGE,
                                                  and their folders of libraries listed in
                                                  DIR/ARCH/library-dirs
    tools/debian_runtimes.py root DIR ARCH...     a scratch root DIR/ARCH for each, with them
                                                  installed by dpkg

The packages come from apt-get download, which checks them against the archive's signed index,
into ${XDG_CACHE_HOME:-~/.cache}/console_suite/runtimes; a kept file is taken again only where
it has the SHA-256 sum the index gives it now. Multiarch cannot always install them beside this
machine's own (a libc6 of another version than the host's), so they are never installed here.
"""

import hashlib
import os
import re
import subprocess
import sys
from pathlib import Path

PROG = "tools/debian_runtimes.py"
# What the programs link: the rest follows from their Depends.
RUNTIMES = ("libc6", "libstdc++6")
PACKAGES = {
    "apt-cache": "apt",
    "apt-get": "apt",
    "dpkg": "dpkg",
    "dpkg-deb": "dpkg",
    "dpkg-architecture": "dpkg-dev",
}
ARCH = re.compile(r"[a-z0-9][a-z0-9-]*")
# Every maintainer script of the runtimes runs on this host, with DPKG_ROOT, as they support; the
# root's own debconf database takes what libc6's asks, never this machine's.
DEBCONF = """Config: configdb
Templates: templatedb

Name: configdb
Driver: File
Filename: /var/cache/debconf/config.dat

Name: templatedb
Driver: File
Filename: /var/cache/debconf/templates.dat
"""


def fail(message):
    sys.exit(f"{PROG}: {message}")


def cache_dir():
    base = os.environ.get("XDG_CACHE_HOME") or os.path.join(Path.home(), ".cache")
    path = Path(base, "console_suite", "runtimes")
    try:
        path.mkdir(parents=True, exist_ok=True)
    except OSError as error:
        fail(f"cannot make the cache folder {path}: {error.strerror}")
    return path


def run(command, **options):
    """subprocess.run, refusing in one line where the command is not installed."""
    try:
        return subprocess.run(command, capture_output=True, text=True, check=False, **options)
    except FileNotFoundError:
        fail(f"cannot run {command[0]}: it is not on PATH (Debian's {PACKAGES[command[0]]})")


def apt_options(cache):
    # apt builds its package cache anew at each call where the machine keeps none: kept here.
    return [
        "-o",
        f"Dir::Cache::pkgcache={cache}/pkgcache.bin",
        "-o",
        f"Dir::Cache::srcpkgcache={cache}/srcpkgcache.bin",
    ]


def show(cache, names):
    """{name: {field: value}} of apt-cache show's candidate of each name (package:arch)."""
    done = run(["apt-cache", *apt_options(cache), "show", "--no-all-versions", *names])
    if done.returncode != 0:
        fail(f"apt-cache cannot show {' '.join(names)}: {done.stderr.strip().splitlines()[-1]}")
    found = {}
    for stanza in done.stdout.split("\n\n"):
        fields = dict(re.findall(r"^([A-Za-z0-9-]+): (.*)$", stanza, re.M))
        if "Package" in fields:
            found[f"{fields['Package']}:{fields['Architecture']}"] = fields
    return found


def packages(arches):
    """{arch: [(package, .deb file)]}: the runtimes of each architecture and every package of
    its architecture they depend on. One apt call of each kind for them all: each loads apt's
    whole cache."""
    cache = cache_dir()
    wanted = [f"{name}:{arch}" for arch in arches for name in RUNTIMES]
    fields = {}
    while wanted:
        fields.update(show(cache, wanted))
        missing = [name for name in wanted if name not in fields]
        if missing:
            fail(f"the archive has no {' '.join(missing)}: is its architecture added?")
        wanted = []
        for name in list(fields):
            arch = fields[name]["Architecture"]
            depends = fields[name].get("Pre-Depends", "") + "," + fields[name].get("Depends", "")
            for alternatives in filter(None, (d.strip() for d in depends.split(","))):
                # The first of alternatives, as apt takes it.
                package = re.match(r"[^ |:(]+", alternatives).group(0) + f":{arch}"
                if package not in fields and package not in wanted:
                    wanted.append(package)
    files = {arch: [] for arch in arches}
    download = []
    for name, field in sorted(fields.items()):
        path = cache / Path(field["Filename"]).name
        if not path.is_file() or hashlib.sha256(path.read_bytes()).hexdigest() != field["SHA256"]:
            path.unlink(missing_ok=True)
            download.append(f"{name}={field['Version']}")
        files[field["Architecture"]].append((field["Package"], path))
    if download:
        done = run(["apt-get", *apt_options(cache), "download", *download], cwd=cache)
        if done.returncode != 0:
            fail(f"apt-get download failed: {done.stderr.strip()}")
    return files


def unpack(folder, arches):
    for arch, found in packages(arches).items():
        multiarch = run(["dpkg-architecture", f"-a{arch}", "-qDEB_HOST_MULTIARCH"]).stdout.strip()
        dirs = []
        for package, path in found:
            tree = Path(folder, arch, package).absolute()
            if not tree.is_dir():
                tree.parent.mkdir(parents=True, exist_ok=True)
                done = run(["dpkg-deb", "-R", path, tree])
                if done.returncode != 0:
                    fail(f"dpkg-deb cannot unpack {path}: {done.stderr.strip()}")
            for sub in (f"lib/{multiarch}", f"usr/lib/{multiarch}"):
                if (tree / sub).is_dir() and not (tree / sub).is_symlink():
                    dirs.append(f"{tree / sub}\n")
        # The folders of libraries, for dpkg-shlibdeps's -l (cmake/Packaging.cmake).
        Path(folder, arch, "library-dirs").write_text("".join(dirs))


def roots(folder, arches):
    folder = Path(folder)
    if folder.exists() or folder.is_symlink():
        fail(f"{folder} exists: a root is made only where nothing is")
    debs = packages(arches)
    for arch in arches:
        root = folder / arch
        admin = root / "var/lib/dpkg"
        for sub in ("info", "updates", "triggers"):
            (admin / sub).mkdir(parents=True)
        (admin / "status").touch()
        (root / "etc").mkdir()
        (root / "etc/debconf.conf").write_text(DEBCONF)
        (root / "var/cache/debconf").mkdir(parents=True)
        dpkg = ["dpkg", f"--root={root}", "--force-not-root", "--force-script-chrootless"]
        environment = {**os.environ, "DEBIAN_FRONTEND": "noninteractive"}
        for command in (
            [*dpkg, "--add-architecture", arch],
            [*dpkg, "--force-architecture", "--unpack", *[path for _, path in debs[arch]]],
            [*dpkg, "--configure", "-a"],
        ):
            done = run(command, env=environment)
            if done.returncode != 0:
                fail(f"{' '.join(map(str, command))} failed: {done.stderr.strip()}")


def main(argv):
    if len(argv) < 3 or argv[0] not in ("unpack", "root"):
        fail(f"usage: {PROG} unpack DIR ARCH..., or {PROG} root DIR ARCH...")
    for arch in argv[2:]:
        if not ARCH.fullmatch(arch):
            fail(f"'{arch}' is not a Debian architecture")
    if argv[0] == "unpack":
        unpack(argv[1], argv[2:])
    else:
        roots(argv[1], argv[2:])


if __name__ == "__main__":
    main(sys.argv[1:])
