#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
"""tools/release and glibc's source, as a user sees them, on a tree of two targets: the host's,
whose glibc is libc6-dev's, and m68k-linux-gnu, which only Debian's ports build and which links
its cross toolchain's glibc. glibc-source comes from an archive of the test's own, a file: entry
apt reads, holding a package of glibc-source's shape at the host's glibc version.

    release_glibc_test.py SOURCE WORK_DIR

  everything      a release of both: it carries glibc-source, the ports target's archive says
                  it is not for distribution, and so does the release, naming the target, in a
                  file and on standard error
  distributable   --distributable: the host's target alone, with glibc-source; nothing in its
                  output, its files' names, its archives' members or their contents (but the
                  source archive's, the suite's own code) says NOT-FOR-DISTRIBUTION
  both_options    --distributable --without-glibc-source is refused in one line
"""

import os
import shutil
import sys
import tarfile
from pathlib import Path

# Run from the source tree: no bytecode cache is written into it.
sys.dont_write_bytecode = True
import harness  # noqa: E402
import release_fixture  # noqa: E402

SOURCE, WORK = (Path(arg).resolve() for arg in sys.argv[1:3])
PORTS = "m68k-linux-gnu"
MARK = "NOT-FOR-DISTRIBUTION"


def write(path, text):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(text, encoding="utf-8")


def glibc_archive(folder, version):
    """An archive of one package, glibc-source at version, and the apt configuration that reads
    it alone."""
    tree = folder / "tree"
    write(tree / "usr/src/glibc/debian/changelog", f"glibc ({version}) unstable; urgency=medium\n")
    write(tree / f"usr/src/glibc/glibc-{version.split('-')[0]}.tar.xz", "fixture\n")
    write(
        tree / "DEBIAN/control",
        f"Package: glibc-source\nVersion: {version}\nArchitecture: all\n"
        "Maintainer: Fixture <fixture@example.org>\nDescription: fixture\n fixture\n",
    )
    repo = folder / "repo"
    repo.mkdir()
    harness.run(
        ["dpkg-deb", "--root-owner-group", "-b", tree, repo / f"glibc-source_{version}_all.deb"],
        check=True,
    )
    with open(repo / "Packages", "w", encoding="utf-8") as index:
        harness.run(["dpkg-scanpackages", "-m", "."], cwd=repo, stdout=index, check=True)
    write(folder / "etc/sources.list.d/fixture.list", f"deb [trusted=yes] file:{repo} ./\n")
    write(
        folder / "apt.conf",
        'Dir::Etc::sourcelist "/dev/null";\n'
        f'Dir::Etc::sourceparts "{folder}/etc/sources.list.d";\n',
    )
    return folder / "apt.conf"


def marks(folder):
    """Where the release in folder names the mark: a file's name, an archive member's name, or
    their contents; the source archive's contents, the suite's own code, aside."""
    found = []
    # The package repositories are folders of the release's files.
    for path in sorted(path for path in folder.rglob("*") if path.is_file()):
        if MARK in path.name:
            found.append(path.name)
        if path.name.endswith(".tar.gz"):
            with tarfile.open(path) as archive:
                for member in archive.getmembers():
                    if MARK in member.name:
                        found.append(f"{path.name}: {member.name}")
                    elif member.isfile() and not path.name.endswith("-Source.tar.gz"):
                        if MARK.encode() in archive.extractfile(member).read():
                            found.append(f"{path.name}: {member.name}'s text")
        elif not path.name.endswith((".deb", ".rpm")) and MARK.encode() in path.read_bytes():
            found.append(f"{path.name}'s text")
    return found


def seed_source_index(cache):
    """The indexes of GCC's and glibc's sources that the caller's cache holds, into cache: each
    is named by its source package's version and made from the installed source alone, so the
    test's own cache need not make them again."""
    home = Path(os.environ.get("XDG_CACHE_HOME") or Path.home() / ".cache")
    folder = cache / "console_suite/source-licences"
    folder.mkdir(parents=True)
    for index in (home / "console_suite/source-licences").glob("*.json.gz"):
        shutil.copyfile(index, folder / index.name)


def remove_kept(tree, before):
    """The work folders the releases of tree kept, and no other release's."""
    for path in release_fixture.kept_work_folders(tree, before):
        shutil.rmtree(path, ignore_errors=True)


class ReleaseGlibc(harness.TestCase):
    def test_cases(self):
        tools = ("dpkg-deb", "dpkg-scanpackages", "apt-get", f"{PORTS}-g++")
        missing = [tool for tool in tools if not shutil.which(tool)]
        if missing:
            self.skipTest(f"{', '.join(missing)} not on PATH (dpkg-dev, apt, g++-{PORTS})")
        shutil.rmtree(WORK, ignore_errors=True)
        tree = WORK / "tree"
        why = release_fixture.one_target_tree(SOURCE, tree, rpm=False)
        if why:
            self.skipTest(why)
        targets = (SOURCE / "cmake/targets.txt").read_text(encoding="utf-8").splitlines()
        ports = next(line for line in targets if line.split()[:1] == [PORTS])
        with open(tree / "cmake/targets.txt", "a", encoding="utf-8") as stream:
            stream.write(ports + "\n")
        harness.run(
            ["git", "-C", tree, *release_fixture.GIT, "commit", "-qam", "and a ports target"],
            check=True,
        )
        host = harness.run(
            ["dpkg-query", "-W", "-f", "${source:Version}\\n", "libc6-dev"], text=True, check=True
        ).stdout.split()[0]
        env = {
            "PATH": os.environ["PATH"],
            "HOME": str(WORK / "home"),
            "XDG_CACHE_HOME": str(WORK / "cache"),
            "APT_CONFIG": str(glibc_archive(WORK / "archive", host)),
        }
        seed_source_index(WORK / "cache")
        first = next(line.split()[0] for line in targets if line.split() and line[0] != "#")
        package = f"glibc-source_{host}_all.deb"
        common = [
            ".console_suite-release",
            "SHA256SUMS",
            "SHA512SUMS",
            "apt",
            "console-suite_1.0.0_amd64.deb",
            "console_suite-1.0.0-Source.tar.gz",
            f"console_suite-1.0.0-{first}.cdx.json",
            f"console_suite-1.0.0-{first}.tar.gz",
            package,
        ]
        unsigned = "tools/release: warning: {out} is not signed: --sign KEY signs a release\n"
        # name, options, status, standard error ("{out}" DIR), files in DIR, marks found
        cases = [
            (
                "everything",
                [],
                0,
                f"tools/release: warning: {{out}} must not be distributed: the programs of {PORTS}"
                " link a glibc whose source it does not carry (--distributable leaves them out)\n"
                + unsigned,
                sorted(
                    [
                        *common,
                        MARK,
                        f"console_suite-1.0.0-{PORTS}.cdx.json",
                        f"console_suite-1.0.0-{PORTS}.tar.gz",
                    ]
                ),
                [
                    ".console_suite-release's text",
                    MARK,
                    "SHA256SUMS's text",
                    "SHA512SUMS's text",
                    f"console_suite-1.0.0-{PORTS}.tar.gz: console_suite-1.0.0-{PORTS}/share/doc/"
                    f"console_suite/{MARK}",
                ],
            ),
            ("distributable", ["--distributable"], 0, unsigned, sorted(common), []),
            (
                "both_options",
                ["--distributable", "--without-glibc-source"],
                1,
                "tools/release: --distributable carries glibc's source, which "
                "--without-glibc-source leaves out: give one\n",
                None,
                [],
            ),
        ]
        # The releases take the first one's trees (--keep-builds): --distributable leaves a
        # target out after the configure, and builds nothing the other did not.
        before = set(Path("/tmp").glob("console_suite-release.*"))
        self.addCleanup(remove_kept, tree, before)
        for name, options, status, stderr, files, found in cases:
            with self.subTest(name):
                out = WORK / name
                done = harness.run(
                    [tree / "tools/release", *options, "--keep-builds", out],
                    env=env,
                    text=True,
                    cwd=WORK,
                )
                self.assertRan(
                    done,
                    status=status,
                    stdout=f"release in {out}\n" if status == 0 else "",
                    stderr=stderr.format(out=out),
                )
                if files is None:
                    self.assertFalse(out.exists())
                    continue
                self.assertEqual(sorted(p.name for p in out.iterdir()), files)
                self.assertEqual(marks(out), found)
                self.assertEqual(
                    (out / package).read_bytes(),
                    (WORK / "archive/repo" / package).read_bytes(),
                )


if __name__ == "__main__":
    harness.main()
