#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
"""The glibc of another Debian architecture that a release links, as a user sees it:
tools/debian_runtimes.py glibc against an archive of the test's own (a file: entry apt reads),
holding a libc6-dev:armel of another version than the host's, made of the cross toolchain's
static glibc; tools/glibc_sources.py on what it unpacked; and the SBOM of an armel archive built
from it.

    debian_glibc_test.py SOURCE WORK_DIR

  unpacked          it prints the folder SUITE_GLIBC_DIR is given
  libraries         the release's plan names that glibc, from the record beside the tree
  changed_file      a file of the unpacked tree changed since is refused in one line
  again             a folder that holds libc6-dev already is refused in one line
  tampered_cache    a cached .deb changed since is not taken: it is fetched again
  tampered_archive  a .deb the archive delivers other than its index says is refused in one line
  sbom              the SBOM of an armel archive names libc6-dev:armel at that version, of the
                    source package glibc, with the .deb's SHA-256, and its licences come from
                    glibc's source of that version
"""

import gzip
import hashlib
import json
import os
import shutil
import subprocess
import sys
from pathlib import Path

# Run from the source tree: no bytecode cache is written into it.
sys.dont_write_bytecode = True
import harness  # noqa: E402

SOURCE, WORK = (Path(arg).resolve() for arg in sys.argv[1:3])
TOOL = SOURCE / "tools/debian_runtimes.py"
PLAN = SOURCE / "tools/glibc_sources.py"
VERSION = "2.36-9+deb12u14"
TARGET = "arm-linux-gnueabi"
CROSS = Path("/usr/arm-linux-gnueabi/lib")
DEB = f"libc6-dev_{VERSION}_armel.deb"


def write(path, text):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(text, encoding="utf-8")


def archive(folder):
    """An archive of one package, libc6-dev:armel at VERSION (the cross toolchain's static glibc
    and the host's libc6-dev copyright file), and the apt configuration that reads it alone."""
    tree = folder / "tree"
    lib = tree / "usr/lib" / TARGET
    lib.mkdir(parents=True)
    for path in sorted(CROSS.iterdir()):
        if path.suffix in (".a", ".o"):
            shutil.copyfile(path, lib / path.name)
    doc = tree / "usr/share/doc/libc6-dev"
    doc.mkdir(parents=True)
    shutil.copyfile("/usr/share/doc/libc6-dev/copyright", doc / "copyright")
    write(
        tree / "DEBIAN/control",
        f"Package: libc6-dev\nSource: glibc\nVersion: {VERSION}\nArchitecture: armel\n"
        "Maintainer: Fixture <fixture@example.org>\nMulti-Arch: same\n"
        "Description: fixture\n fixture\n",
    )
    repo = folder / "repo"
    repo.mkdir()
    harness.run(["dpkg-deb", "--root-owner-group", "-Zgzip", "-b", tree, repo / DEB], check=True)
    with open(repo / "Packages", "w", encoding="utf-8") as index:
        harness.run(["dpkg-scanpackages", "-m", "."], cwd=repo, stdout=index, check=True)
    write(folder / "etc/sources.list.d/fixture.list", f"deb [trusted=yes] file:{repo} ./\n")
    native = harness.run(["dpkg", "--print-architecture"], text=True, check=True).stdout.strip()
    for sub in ("state/lists/partial", "cache/archives/partial"):
        (folder / sub).mkdir(parents=True)
    write(
        folder / "apt.conf",
        'Dir::Etc::sourcelist "/dev/null";\n'
        f'Dir::Etc::sourceparts "{folder}/etc/sources.list.d";\n'
        f'Dir::State "{folder}/state";\nDir::State::status "/dev/null";\n'
        f'Dir::Cache "{folder}/cache";\nAcquire::Languages "none";\n'
        f'APT::Architectures {{ "{native}"; "armel"; }};\n',
    )
    config = folder / "apt.conf"
    harness.run(["apt-get", "update", "-qq"], env=dict(os.environ, APT_CONFIG=str(config)))
    return config


def seeded_index(folder):
    """The source index of glibc-source at VERSION: this machine's installed glibc-source's, under
    VERSION, so that the build reads no archive's glibc-source and a build that read the installed
    version's index would say so."""
    sys.path.insert(0, str(SOURCE / "tools/provenance"))
    import source_tree  # pylint: disable=import-outside-toplevel

    index = dict(source_tree.cached_index("glibc"), version=VERSION)
    folder.mkdir(parents=True)
    path = folder / f"glibc_{VERSION}.{source_tree.FORMAT}.json.gz"
    path.write_bytes(gzip.compress(json.dumps(index, sort_keys=True).encode(), mtime=0))


def sha256(path):
    return hashlib.sha256(Path(path).read_bytes()).hexdigest()


class DebianGlibc(harness.TestCase):
    def test_cases(self):
        tools = ("dpkg-deb", "dpkg-scanpackages", "apt-get", f"{TARGET}-g++")
        missing = [tool for tool in tools if not shutil.which(tool)]
        if missing:
            self.skipTest(f"{', '.join(missing)} not on PATH (dpkg-dev, apt, g++-{TARGET})")
        if not (CROSS / "libc.a").is_file() or not Path("/usr/src/glibc").is_dir():
            self.skipTest("libc6-dev-armel-cross or glibc-source is not installed")
        shutil.rmtree(WORK, ignore_errors=True)
        WORK.mkdir(parents=True)
        env = {
            "PATH": os.environ["PATH"],
            "HOME": str(WORK / "home"),
            "XDG_CACHE_HOME": str(WORK / "cache"),
            "APT_CONFIG": str(archive(WORK / "archive")),
        }
        cached = WORK / "cache/console_suite/runtimes" / DEB
        pool = WORK / "archive/repo" / DEB
        good = pool.read_bytes()

        def tamper(*paths):
            def change():
                for path in paths:
                    path.write_bytes(path.read_bytes() + b"\0")

            return change

        def change_libc():
            libc = WORK / "changed/armel/libc6-dev/usr/lib" / TARGET / "libc.a"
            libc.write_bytes(libc.read_bytes() + b"\0")

        def glibc(out):
            return [TOOL, "glibc", WORK / out, "armel"]

        sbom = WORK / f"build/console_suite-1.0.0-{TARGET}.cdx.json"
        # name, what is done first, command, status, standard output, standard error ("{work}")
        cases = [
            ("unpacked", None, glibc("out"), 0, "armel {work}/out/armel/lib\n", ""),
            (
                "libraries",
                None,
                [PLAN, "--libraries", WORK / "out/armel/lib/libc.a"],
                0,
                f"glibc {VERSION}\n",
                "",
            ),
            ("changed_unpack", None, glibc("changed"), 0, "armel {work}/changed/armel/lib\n", ""),
            (
                "changed_file",
                change_libc,
                [PLAN, "--libraries", WORK / "changed/armel/lib/libc.a"],
                1,
                "",
                "tools/glibc_sources.py: {work}/changed/armel/lib/libc.a is not the "
                f"/usr/lib/{TARGET}/libc.a of libc6-dev {VERSION}'s .deb\n",
            ),
            (
                "again",
                None,
                glibc("out"),
                1,
                "",
                "tools/debian_runtimes.py: {work}/out/armel holds libc6-dev already: it is "
                "unpacked where nothing is\n",
            ),
            (
                "tampered_cache",
                tamper(cached),
                glibc("fetched"),
                0,
                "armel {work}/fetched/armel/lib\n",
                "",
            ),
            (
                "tampered_archive",
                tamper(cached, pool),
                glibc("refused"),
                1,
                "",
                "tools/debian_runtimes.py: apt-get download failed: Failed to fetch "
                f"file:{pool.parent}/./{DEB.replace('+', '%2b')}  Hash Sum mismatch\n",
            ),
        ]
        for name, before, command, status, stdout, stderr in cases:
            with self.subTest(name):
                if before:
                    before()
                done = harness.run(command, env=env, text=True, cwd=WORK)
                self.assertRan(
                    done,
                    status=status,
                    stdout=stdout.format(work=WORK),
                    stderr=stderr.format(work=WORK),
                )
                if name == "tampered_cache":
                    self.assertEqual(cached.read_bytes(), good)
        pool.write_bytes(good)

        with self.subTest("sbom"):
            seeded_index(WORK / "index")
            build = WORK / "build"
            # The build reads the machine's own apt for the cross toolchain's packages.
            build_env = {"PATH": os.environ["PATH"], "HOME": str(WORK / "home")}
            for command in (
                [
                    "cmake",
                    "--preset",
                    "target",
                    "-B",
                    build,
                    "-DSUITE_BUILD_TESTS=OFF",
                    f"-DSUITE_GLIBC_DIR={WORK}/out/armel/lib",
                    # As the release configures it: a folder of static libraries alone.
                    "-DCMAKE_EXE_LINKER_FLAGS=-static",
                    f"-DSUITE_SOURCE_INDEX_CACHE={WORK}/index",
                ],
                ["cmake", "--build", build, "--parallel", str(len(os.sched_getaffinity(0)))],
                ["cpack", "-G", "TGZ"],
            ):
                harness.run(
                    command,
                    env=dict(build_env, SUITE_TARGET=TARGET),
                    cwd=build if command[0] == "cpack" else SOURCE,
                    check=True,
                    stdout=subprocess.DEVNULL,
                )
            done = harness.run([PLAN, sbom], text=True)
            self.assertRan(done, stdout=f"glibc {VERSION}\n", stderr="")
            components = json.loads(sbom.read_text(encoding="utf-8"))["components"]
            libc = [
                (c["name"], c["version"], c["purl"], c.get("hashes"))
                for c in components
                if c["name"].startswith("libc6")
            ]
            self.assertEqual(
                libc,
                [
                    (
                        "libc6-dev",
                        VERSION,
                        f"pkg:deb/debian/libc6-dev@{VERSION}?arch=armel",
                        [{"alg": "SHA-256", "content": sha256(pool)}],
                    )
                ],
            )
            self.assertFalse((build / "NOT-FOR-DISTRIBUTION").exists())


if __name__ == "__main__":
    harness.main()
