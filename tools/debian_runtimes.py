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
    tools/debian_runtimes.py glibc DIR ARCH...    libc6-dev of each ARCH alone, the glibc the
                                                  programs link, unpacked as DIR/ARCH/libc6-dev,
                                                  and beside it DIR/ARCH/libc6-dev.deb.json: the
                                                  .deb's control fields, its SHA-256 sum and
                                                  name in the archive's index, and the SHA-256
                                                  of each file it holds, which the notices read
                                                  in place of dpkg's database; DIR/ARCH/lib
                                                  links to its static libraries and start-up
                                                  files alone, the folder SUITE_GLIBC_DIR names,
                                                  printed as "ARCH FOLDER" lines

The packages come from apt-get download, which checks them against the archive's signed index,
into ${XDG_CACHE_HOME:-~/.cache}/console_suite/runtimes; a kept file is taken again only where
it has the SHA-256 sum the index gives it now, and one apt-get delivers without it is refused.
Multiarch cannot always install them beside this machine's own (a libc6 of another version than
the host's), so they are never installed here.
"""

import hashlib
import json
import os
import re
import subprocess
import sys
import tarfile
from pathlib import Path

# Run from the source tree: no bytecode cache is written into it.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fetch_sources  # noqa: E402  pylint: disable=wrong-import-position
from fetch_sources import sha256  # noqa: E402

PROG = "tools/debian_runtimes.py"
fetch_sources.PROG = PROG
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
    _, cache = fetch_sources.cache_folders("runtimes")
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
    return fetched(cache, fields, arches)


def fetched(cache, fields, arches):
    """{arch: [(package, .deb file)]} of the packages apt-cache showed (fields), each in the cache
    with the SHA-256 sum the index gives it: a kept one without it is fetched again."""
    files = {arch: [] for arch in arches}
    download = []
    for name, field in sorted(fields.items()):
        path = cache / Path(field["Filename"]).name
        if not path.is_file() or sha256(path) != field["SHA256"]:
            path.unlink(missing_ok=True)
            download.append(f"{name}={field['Version']}")
        files[field["Architecture"]].append((field["Package"], path))
    if download:
        done = run(["apt-get", *apt_options(cache), "download", *download], cwd=cache)
        if done.returncode != 0:
            # apt's first error says why (a sum that is not the index's, a file not delivered).
            errors = [line[3:] for line in done.stderr.splitlines() if line.startswith("E: ")]
            fail(f"apt-get download failed: {(errors or [done.stderr.strip()])[0]}")
    for name, field in sorted(fields.items()):
        path = cache / Path(field["Filename"]).name
        if not path.is_file() or sha256(path) != field["SHA256"]:
            fail(f"{path} is not the {name} {field['Version']} the archive's index names")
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


def record(path, field):
    """What the notices know an unpacked package by: its control fields, its .deb's sum and name
    in the archive's index, and the SHA-256 of each file it holds, all read from the .deb."""
    control = run(["dpkg-deb", "-f", path]).stdout
    fields = dict(re.findall(r"^([A-Za-z0-9-]+): (.*)$", control, re.M))
    # "Source: glibc (2.36-9)": a source version other than the package's own.
    source = re.fullmatch(r"(\S+)(?: \((\S+)\))?", fields.get("Source", fields["Package"]))
    built_using = [
        {"name": name, "version": version}
        for name, version in re.findall(r"(\S+) \(= (\S+)\)", fields.get("Built-Using", ""))
    ]
    files = {}
    tar = subprocess.Popen(["dpkg-deb", "--fsys-tarfile", path], stdout=subprocess.PIPE)
    with tarfile.open(fileobj=tar.stdout, mode="r|") as archive:
        for member in archive:
            if member.isfile():
                data = archive.extractfile(member).read()
                files["/" + os.path.normpath(member.name)] = hashlib.sha256(data).hexdigest()
    if tar.wait() != 0:
        fail(f"dpkg-deb cannot read {path}")
    return {
        "package": fields["Package"],
        "architecture": fields["Architecture"],
        "version": fields["Version"],
        "source": source.group(1),
        "source_version": source.group(2) or fields["Version"],
        "built_using": built_using,
        "maintainer": fields.get("Maintainer", ""),
        "deb": {"SHA256": field["SHA256"], "Filename": field["Filename"]},
        "files": files,
    }


def glibc(folder, arches):
    """libc6-dev of each architecture, unpacked with its record; prints the folder of libc.a."""
    for arch in arches:
        made = [Path(folder, arch, name) for name in ("libc6-dev", "libc6-dev.deb.json", "lib")]
        if any(path.exists() or path.is_symlink() for path in made):
            fail(f"{Path(folder, arch)} holds libc6-dev already: it is unpacked where nothing is")
    _, cache = fetch_sources.cache_folders("runtimes")
    wanted = [f"libc6-dev:{arch}" for arch in arches]
    fields = show(cache, wanted)
    missing = [name for name in wanted if name not in fields]
    if missing:
        fail(f"the archive has no {' '.join(missing)}: is its architecture added?")
    for arch, found in fetched(cache, fields, arches).items():
        (package, path), field = found[0], fields[f"libc6-dev:{arch}"]
        tree = Path(folder, arch, package).absolute()
        kept = tree.with_name(f"{package}.deb.json")
        tree.parent.mkdir(parents=True, exist_ok=True)
        done = run(["dpkg-deb", "-R", path, tree])
        if done.returncode != 0:
            fail(f"dpkg-deb cannot unpack {path}: {done.stderr.strip()}")
        kept.write_text(json.dumps(record(path, field), indent=1, sort_keys=True) + "\n")
        multiarch = run(["dpkg-architecture", f"-a{arch}", "-qDEB_HOST_MULTIARCH"]).stdout.strip()
        # libc.so's script names the shared libc in /lib, which no one installed: without it a
        # dynamic link (CMake's checks) takes the cross compiler's, as a relinking LIB does.
        lib = tree.with_name("lib")
        lib.mkdir()
        for file in sorted((tree / "usr/lib" / multiarch).iterdir()):
            if file.suffix in (".a", ".o") and file.is_file():
                (lib / file.name).symlink_to(file)
        if not (lib / "libc.a").is_file():
            fail(f"libc6-dev:{arch} holds no usr/lib/{multiarch}/libc.a")
        print(f"{arch} {lib}")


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
    if len(argv) < 3 or argv[0] not in ("unpack", "root", "glibc"):
        fail(f"usage: {PROG} unpack, root or glibc, then DIR ARCH...")
    for arch in argv[2:]:
        if not ARCH.fullmatch(arch):
            fail(f"'{arch}' is not a Debian architecture")
    if argv[0] == "unpack":
        unpack(argv[1], argv[2:])
    elif argv[0] == "glibc":
        glibc(argv[1], argv[2:])
    else:
        roots(argv[1], argv[2:])


if __name__ == "__main__":
    main(sys.argv[1:])
