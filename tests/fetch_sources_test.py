#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
"""tools/fetch_sources.py against an archive of its own: a folder of two source packages, one
native and one with an upstream tarball, that apt reads through a file: entry. Every case
compares the exit status, standard error and the files the release folder ends with.

    fetch_sources_test.py TOOL WORK_DIR
"""

import hashlib
import os
import shutil
import sys
import tarfile
from pathlib import Path

# Run from the source tree: no bytecode cache is written into it.
sys.dont_write_bytecode = True
import harness  # noqa: E402

TOOL, WORK = (Path(arg).resolve() for arg in sys.argv[1:3])
PROG = "tools/fetch_sources.py"


def write(path, text):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(text, encoding="utf-8")


def source_package(parent, name, version, native):
    """Builds NAME VERSION with dpkg-source in PARENT."""
    upstream = version.split("-")[0]
    tree = parent / f"{name}-{upstream}"
    write(tree / "README", f"{name}, the fixture\n")
    if not native:
        with tarfile.open(parent / f"{name}_{upstream}.orig.tar.gz", "w:gz") as orig:
            orig.add(tree, arcname=tree.name)
    write(tree / "debian/source/format", "3.0 (native)\n" if native else "3.0 (quilt)\n")
    write(
        tree / "debian/control",
        f"Source: {name}\nMaintainer: Fixture <fixture@example.org>\n\n"
        f"Package: {name}\nArchitecture: all\nDescription: fixture\n fixture\n",
    )
    write(
        tree / "debian/changelog",
        f"{name} ({version}) unstable; urgency=medium\n\n  * Fixture.\n\n"
        " -- Fixture <fixture@example.org>  Tue, 22 Dec 2026 00:00:00 +0000\n",
    )
    harness.run(["dpkg-source", "-q", "-b", tree.name], cwd=parent, check=True)
    shutil.rmtree(tree)


def digest(path):
    return hashlib.sha256(path.read_bytes()).hexdigest()


class FetchSources(harness.TestCase):
    def test_cases(self):
        missing = [
            tool
            for tool in ("apt-get", "dpkg-source", "dpkg-scansources")
            if not shutil.which(tool)
        ]
        if missing:
            self.skipTest(f"{', '.join(missing)} not on PATH (apt and dpkg-dev)")
        self.cases()

    def cases(self):
        shutil.rmtree(WORK, ignore_errors=True)
        repo = WORK / "repo"
        repo.mkdir(parents=True)
        source_package(repo, "native-fixture", "1.0", native=True)
        source_package(repo, "quilt-fixture", "2.0-1", native=False)
        with open(repo / "Sources", "w", encoding="utf-8") as index:
            harness.run(["dpkg-scansources", "."], cwd=repo, stdout=index, check=True)
        pristine = {p.name: digest(p) for p in repo.iterdir() if p.name != "Sources"}
        # The machine's apt configuration, as the tool sees it: this archive alone.
        write(WORK / "etc/sources.list.d/fixture.list", f"deb [trusted=yes] file:{repo} ./\n")
        write(
            WORK / "apt.conf",
            'Dir::Etc::sourcelist "/dev/null";\n'
            f'Dir::Etc::sourceparts "{WORK}/etc/sources.list.d";\n',
        )
        cache = WORK / "cache/console_suite/sources"
        env = {
            "PATH": os.environ["PATH"],
            "HOME": str(WORK / "home"),
            "XDG_CACHE_HOME": str(WORK / "cache"),
            "APT_CONFIG": str(WORK / "apt.conf"),
        }
        both = [
            "native-fixture_1.0.dsc",
            "native-fixture_1.0.tar.xz",
            "quilt-fixture_2.0-1.dsc",
            "quilt-fixture_2.0.orig.tar.gz",
            "quilt-fixture_2.0-1.debian.tar.xz",
        ]
        native = both[:2]

        def hide(name):
            return lambda: (repo / name).rename(repo / f"{name}.hidden")

        def unhide():
            for hidden in repo.glob("*.hidden"):
                hidden.rename(hidden.with_suffix(""))

        def corrupt_cache():
            with open(cache / "native-fixture_1.0.tar.xz", "ab") as stream:
                stream.write(b"changed")

        def not_in_cache_nor_archive():
            shutil.rmtree(cache)
            hide("quilt-fixture_2.0-1.debian.tar.xz")()

        def truncate_cached_dsc():
            dsc = cache / "native-fixture_1.0.dsc"
            dsc.write_bytes(dsc.read_bytes()[:40])

        def change_cached_source():
            """A changed tarball, a .dsc that lists its changed sum, and the archive's tarball gone:
            nothing but the signed index can tell."""
            tarball, dsc = cache / "native-fixture_1.0.tar.xz", cache / "native-fixture_1.0.dsc"
            before = digest(tarball)
            with open(tarball, "ab") as stream:
                stream.write(b"changed")
            dsc.write_text(
                dsc.read_text(encoding="utf-8").replace(before, digest(tarball)), encoding="utf-8"
            )
            hide("native-fixture_1.0.tar.xz")()

        def path_in_cached_dsc():
            dsc = cache / "native-fixture_1.0.dsc"
            dsc.write_text(
                dsc.read_text(encoding="utf-8").replace(
                    " native-fixture_1.0.tar.xz", " ../../../../../../etc/hostname"
                ),
                encoding="utf-8",
            )

        def archive_serves_other_bytes():
            shutil.rmtree(cache, ignore_errors=True)
            with open(repo / "quilt-fixture_2.0-1.debian.tar.xz", "ab") as stream:
                stream.write(b"changed")

        def in_the_way(out):
            write(out / "native-fixture_1.0.tar.xz", "not this\n")

        # name, arguments (DIR first), standard input, set-up, status, standard error, files in DIR
        cases = [
            ("arguments", ["native-fixture=1.0", "quilt-fixture=2.0-1"], "", None, 0, "", both),
            (
                "standard_input",
                [],
                "native-fixture 1.0\n\nquilt-fixture 2.0-1\n",
                None,
                0,
                "",
                both,
            ),
            # The cache now holds both: the archive is not asked again.
            (
                "cached_without_archive",
                ["native-fixture=1.0"],
                "",
                hide("native-fixture_1.0.tar.xz"),
                0,
                "",
                native,
            ),
            (
                "cache_changed_fetched_again",
                ["native-fixture=1.0"],
                "",
                corrupt_cache,
                0,
                "",
                native,
            ),
            (
                "cached_dsc_cut_short",
                ["native-fixture=1.0"],
                "",
                truncate_cached_dsc,
                0,
                "",
                native,
            ),
            ("path_in_cached_dsc", ["native-fixture=1.0"], "", path_in_cached_dsc, 0, "", native),
            (
                "cached_source_changed",
                ["native-fixture=1.0"],
                "",
                change_cached_source,
                3,
                f"{PROG}: the archive did not deliver the source of native-fixture 1.0: ",
                [],
            ),
            (
                "archive_serves_other_bytes",
                ["quilt-fixture=2.0-1"],
                "",
                archive_serves_other_bytes,
                1,
                f"{PROG}: the archive delivered the source of quilt-fixture 2.0-1 other than its "
                "signed index says: ",
                [],
            ),
            (
                "version_not_offered",
                ["native-fixture=9.9"],
                "",
                None,
                1,
                f"{PROG}: the archive no longer offers the source of native-fixture 9.9 "
                "(it has 1.0)\n",
                [],
            ),
            (
                "unknown_package",
                ["absent-fixture=1.0"],
                "",
                None,
                1,
                f"{PROG}: the archive no longer offers the source of absent-fixture 1.0 "
                "(it has none)\n",
                [],
            ),
            (
                "not_delivered",
                ["quilt-fixture=2.0-1"],
                "",
                not_in_cache_nor_archive,
                3,
                f"{PROG}: the archive did not deliver the source of quilt-fixture 2.0-1: ",
                [],
            ),
            (
                "no_version",
                ["native-fixture"],
                "",
                None,
                1,
                f"{PROG}: not a source package and its version: 'native-fixture'\n",
                [],
            ),
            (
                "file_in_the_way",
                ["native-fixture=1.0"],
                "",
                in_the_way,
                1,
                f"{PROG}: %OUT%/native-fixture_1.0.tar.xz is in the way\n",
                ["native-fixture_1.0.tar.xz"],
            ),
        ]
        for name, arguments, stdin, setup, status, stderr, files in cases:
            with self.subTest(name):
                out = WORK / "out" / name
                out.mkdir(parents=True)
                unhide()
                if setup is in_the_way:
                    in_the_way(out)
                elif setup:
                    setup()
                done = harness.run([TOOL, out, *arguments], input=stdin, env=env, text=True)
                try:
                    self.check(done, status, stderr.replace("%OUT%", str(out)), files, out)
                    if setup is in_the_way:
                        self.assertEqual(
                            (out / "native-fixture_1.0.tar.xz").read_text(),
                            "not this\n",
                            "the file in the way was overwritten",
                        )
                    else:
                        for file in sorted(p.name for p in out.iterdir()):
                            self.assertEqual(
                                digest(out / file),
                                pristine[file],
                                f"{file} differs from the archive's",
                            )
                finally:
                    if setup is archive_serves_other_bytes:
                        path = repo / "quilt-fixture_2.0-1.debian.tar.xz"
                        path.write_bytes(path.read_bytes()[: -len(b"changed")])

    def check(self, done, status, stderr, files, out):
        """The status, standard error and the files DIR holds."""
        # A download's failure ends with apt's own reason, which names the archive.
        if (
            stderr.endswith(": ")
            and done.stderr.startswith(stderr)
            and done.stderr.count("\n") == 1
        ):
            self.assertRan(done, status)
        else:
            self.assertRan(done, status, stderr=stderr)
        held = sorted(p.name for p in out.iterdir())
        self.assertEqual(held, sorted(files), "the files DIR holds")


if __name__ == "__main__":
    harness.main()
