#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
"""The glibc-source package a release carries: tools/check_glibc_source.py against SBOMs of
targets and glibc-source packages made here, and tools/fetch_glibc_source.py against an archive
of its own, a folder that apt reads through a file: entry. Every case compares the exit status,
standard output and error (and, for the fetch, the files the release folder ends with).

    glibc_source_test.py TOOLS_DIR WORK_DIR
"""

import hashlib
import json
import os
import shutil
import sys
from pathlib import Path

# Run from the source tree: no bytecode cache is written into it.
sys.dont_write_bytecode = True
import harness  # noqa: E402

TOOLS, WORK = (Path(arg).resolve() for arg in sys.argv[1:3])
CHECK = "tools/check_glibc_source.py"
FETCH = "tools/fetch_glibc_source.py"
HOST = "2.36-9+deb12u15"
OTHER = "2.36-9+deb12u14"


def write(path, text):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(text, encoding="utf-8")


def deb(folder, version, package="glibc-source", tarball=True):
    """A package of glibc-source's shape at version: glibc's tarball and Debian's changes."""
    tree = folder / f"tree-{package}-{version}"
    shutil.rmtree(tree, ignore_errors=True)
    write(tree / "usr/src/glibc/debian/changelog", f"glibc ({version}) unstable; urgency=medium\n")
    if tarball:
        write(tree / f"usr/src/glibc/glibc-{version.split('-')[0]}.tar.xz", "fixture\n")
    write(
        tree / "DEBIAN/control",
        f"Package: {package}\nVersion: {version}\nArchitecture: all\n"
        "Maintainer: Fixture <fixture@example.org>\nDescription: fixture\n fixture\n",
    )
    out = folder / f"{package}_{version}_all.deb"
    harness.run(["dpkg-deb", "--root-owner-group", "-b", tree, out], check=True)
    shutil.rmtree(tree)
    return out


def sbom(folder, target, ancestors):
    """The SBOM of target's archive, whose runtime component has these (name, version)."""
    component = {"name": "libc6-dev", "pedigree": {"ancestors": []}}
    for name, version in ancestors:
        component["pedigree"]["ancestors"].append({"name": name, "version": version})
    path = folder / f"console_suite-1.0.0-{target}.cdx.json"
    write(path, json.dumps({"components": [component] if ancestors else []}))
    return path


class CheckGlibcSource(harness.TestCase):
    def test_cases(self):
        if not shutil.which("dpkg-deb"):
            self.skipTest("dpkg-deb, which makes and reads the packages, is not on PATH (dpkg)")
        work = WORK / "check"
        shutil.rmtree(work, ignore_errors=True)
        work.mkdir(parents=True)
        host, other = deb(work, HOST), deb(work, OTHER)
        arm64 = sbom(work, "aarch64-linux-gnu", [("glibc", HOST)])
        amd64 = sbom(work, "x86_64-linux-gnu", [("glibc", HOST), ("gcc-12", "12.2.0-14")])
        windows = sbom(work, "x86_64-w64-mingw32", [])
        changed = sbom(work, "powerpc64le-linux-gnu", [("glibc", OTHER)])
        # An architecture the archive serves at another version than the host's.
        armel = sbom(work, "arm-linux-gnueabi", [("glibc", OTHER)])
        cross = sbom(
            work, "m68k-linux-gnu", [("cross-toolchain-base-ports", "66"), ("glibc", OTHER)]
        )
        other_package = deb(work, HOST, package="glibc-doc")
        no_tarball = deb(work / "cut", HOST, tarball=False)
        carried = f"carried as glibc-source_{HOST}_all.deb"
        # name, arguments, status, standard output, standard error
        cases = [
            (
                "match",
                ["--source", host, arm64, amd64, windows],
                0,
                f"aarch64-linux-gnu: glibc {HOST}, {carried}\n"
                f"x86_64-linux-gnu: glibc {HOST}, {carried}\n"
                "x86_64-w64-mingw32: links no glibc\n",
                "",
            ),
            (
                "changed_version",
                ["--source", host, arm64, changed],
                1,
                f"aarch64-linux-gnu: glibc {HOST}, {carried}\n",
                f"{CHECK}: powerpc64le-linux-gnu links glibc {OTHER}, but the release carries "
                f"glibc-source {HOST}\n",
            ),
            (
                "two_versions",
                ["--source", host, "--source", other, arm64, armel],
                0,
                f"aarch64-linux-gnu: glibc {HOST}, {carried}\n"
                f"arm-linux-gnueabi: glibc {OTHER}, carried as glibc-source_{OTHER}_all.deb\n",
                "",
            ),
            (
                "two_versions_one_carried",
                ["--source", host, arm64, armel],
                1,
                f"aarch64-linux-gnu: glibc {HOST}, {carried}\n",
                f"{CHECK}: arm-linux-gnueabi links glibc {OTHER}, but the release carries "
                f"glibc-source {HOST}\n",
            ),
            (
                "cross_toolchain",
                ["--source", host, cross],
                1,
                "",
                f"{CHECK}: m68k-linux-gnu links the glibc of a cross toolchain package "
                "(cross-toolchain-base 66), whose source the release does not carry\n",
            ),
            (
                "carried_unused",
                ["--source", host, "--source", other, arm64],
                1,
                f"aarch64-linux-gnu: glibc {HOST}, {carried}\n",
                f"{CHECK}: the release carries glibc-source {OTHER}, which no target links\n",
            ),
            (
                "none_carried",
                [arm64],
                1,
                "",
                f"{CHECK}: aarch64-linux-gnu links glibc {HOST}, but the release carries "
                "glibc-source none\n",
            ),
            (
                "other_package",
                ["--source", other_package, arm64],
                1,
                "",
                f"{CHECK}: {other_package}: is glibc-doc, not glibc-source\n",
            ),
            (
                "without_tarball",
                ["--source", no_tarball, arm64],
                1,
                "",
                f"{CHECK}: {no_tarball}: glibc-source {HOST} lacks "
                "/usr/src/glibc/glibc-2.36.tar.xz\n",
            ),
            (
                "not_a_package",
                ["--source", arm64, arm64],
                1,
                "",
                f"{CHECK}: {arm64}: is not a Debian package\n",
            ),
            (
                "no_sbom",
                ["--source", host],
                1,
                "",
                f"{CHECK}: give the SBOMs (usage: {CHECK} [--source DEB]... SBOM...)\n",
            ),
        ]
        for name, arguments, status, stdout, stderr in cases:
            with self.subTest(name):
                done = harness.run([TOOLS / "check_glibc_source.py", *arguments], text=True)
                self.assertRan(done, status=status, stdout=stdout, stderr=stderr)


def digest(path):
    return hashlib.sha256(path.read_bytes()).hexdigest()


class FetchGlibcSource(harness.TestCase):
    def test_cases(self):
        missing = [
            tool for tool in ("apt-get", "dpkg-deb", "dpkg-scanpackages") if not shutil.which(tool)
        ]
        if missing:
            self.skipTest(f"{', '.join(missing)} not on PATH (apt and dpkg-dev)")
        work = WORK / "fetch"
        shutil.rmtree(work, ignore_errors=True)
        repo = work / "repo"
        repo.mkdir(parents=True)
        deb(repo, HOST)
        with open(repo / "Packages", "w", encoding="utf-8") as index:
            harness.run(["dpkg-scanpackages", "-m", "."], cwd=repo, stdout=index, check=True)
        write(work / "etc/sources.list.d/fixture.list", f"deb [trusted=yes] file:{repo} ./\n")
        write(
            work / "apt.conf",
            'Dir::Etc::sourcelist "/dev/null";\n'
            f'Dir::Etc::sourceparts "{work}/etc/sources.list.d";\n',
        )
        package = f"glibc-source_{HOST}_all.deb"
        pristine = digest(repo / package)
        cache = work / "cache/console_suite/packages"
        env = {
            "PATH": os.environ["PATH"],
            "HOME": str(work / "home"),
            "XDG_CACHE_HOME": str(work / "cache"),
            "APT_CONFIG": str(work / "apt.conf"),
        }

        def corrupt_cache():
            with open(cache / package, "ab") as stream:
                stream.write(b"changed")

        def archive_serves_other_bytes():
            shutil.rmtree(cache)
            with open(repo / package, "ab") as stream:
                stream.write(b"changed")

        # name, versions, set-up, status, standard output, standard error, files in DIR
        cases = [
            ("fetched", [HOST], None, 0, f"{package}\n", "", [package]),
            # The cache holds it now: the archive is not asked for it again.
            (
                "cached",
                [HOST, HOST],
                lambda: (repo / package).rename(work / package),
                0,
                f"{package}\n",
                "",
                [package],
            ),
            (
                "cache_changed_fetched_again",
                [HOST],
                lambda: ((work / package).rename(repo / package), corrupt_cache()),
                0,
                f"{package}\n",
                "",
                [package],
            ),
            (
                "not_offered",
                [OTHER],
                None,
                1,
                "",
                f"{FETCH}: the archive does not offer glibc-source {OTHER} (it has {HOST})\n",
                [],
            ),
            (
                "archive_serves_other_bytes",
                [HOST],
                archive_serves_other_bytes,
                1,
                "",
                f"{FETCH}: the archive delivered glibc-source {HOST} other than its signed index "
                f"says: Failed to fetch file:{repo}/./{package.replace('+', '%2b')}"
                "  Hash Sum mismatch\n",
                [],
            ),
            (
                "not_a_version",
                ["../etc"],
                None,
                1,
                "",
                f"{FETCH}: not a Debian version: '../etc'\n",
                [],
            ),
        ]
        for name, versions, setup, status, stdout, stderr, files in cases:
            with self.subTest(name):
                out = work / "out"
                shutil.rmtree(out, ignore_errors=True)
                out.mkdir()
                if setup:
                    setup()
                done = harness.run(
                    [TOOLS / "fetch_glibc_source.py", out, *versions], env=env, text=True
                )
                self.assertRan(done, status=status, stdout=stdout, stderr=stderr)
                self.assertEqual(sorted(p.name for p in out.iterdir()), files)
                for path in out.iterdir():
                    self.assertEqual(digest(path), pristine)


if __name__ == "__main__":
    harness.main()
