#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
"""Checks a release's Debian packages, for continuous integration:

    .ci/check_debs.py DIR

One case for each Debian architecture of cmake/targets.txt: DIR's console-suite_<version>_<arch>.deb
depends on that architecture's libc6 and libstdc++6 at versions dpkg-shlibdeps found; dpkg
installs it into a scratch root that holds that architecture's runtime packages and nothing else
(tools/debian_runtimes.py root); each program runs from the root, through the root's own dynamic
loader and libraries, under the target's qemu with the root as its library prefix, and writes
its expected.out with status 0 and nothing on standard error; dpkg --purge then leaves the root's
files as they were before. An architecture whose runner is not installed is skipped, saying so.
"""
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.dont_write_bytecode = True  # run from the source tree: no bytecode cache written there
sys.path.insert(0, str(ROOT / "tools"))
sys.path.insert(0, str(ROOT / "tests"))
import harness  # noqa: E402
import lists  # noqa: E402

RELEASE = Path(sys.argv[1]).resolve() if len(sys.argv) == 2 else None
TIMEOUT = 120
PROGRAMS = sorted(p.name for p in (ROOT / "programs").iterdir() if p.is_dir())


def files(root):
    """Every path under root with its type, sorted."""
    found = []
    for folder, dirs, names in os.walk(root):
        for name in dirs + names:
            path = Path(folder, name)
            kind = "l" if path.is_symlink() else "d" if path.is_dir() else "f"
            found.append(f"{kind} {path.relative_to(root)}")
    return sorted(found)


def loader(root, program, arch):
    """The dynamic loader the program names, in root: a link of root's is followed in root, as an
    absolute one would otherwise lead out of it (libc6's /lib64/ld.so.1 of mips64el, say)."""
    done = subprocess.run(
        ["readelf", "-lW", program], capture_output=True, text=True, check=True
    ).stdout
    path = Path(done.split("[Requesting program interpreter: ", 1)[1].split("]", 1)[0])
    for _ in range(40):
        inside = root / str(path).lstrip("/")
        if not inside.is_symlink():
            return inside
        target = Path(os.readlink(inside))
        path = target if target.is_absolute() else path.parent / target
    raise OSError(f"{arch}: the loader's links in {root} do not end")


def library_dirs(root, arch):
    multiarch = subprocess.run(
        ["dpkg-architecture", f"-a{arch}", "-qDEB_HOST_MULTIARCH"],
        capture_output=True,
        text=True,
        check=True,
    ).stdout.strip()
    return f"{root}/lib/{multiarch}:{root}/usr/lib/{multiarch}"


class Packages(harness.TestCase):
    def test_install_run_purge(self):
        host = subprocess.run(
            ["dpkg", "--print-architecture"], capture_output=True, text=True, check=True
        ).stdout.strip()
        rows = [r for r in lists.rows("targets") if r["debian"] != "-"]
        work = Path(tempfile.mkdtemp(prefix="check_debs."))
        self.addCleanup(shutil.rmtree, work)
        # Every root at once, in one call of apt for them all (each loads apt's whole cache),
        # but those whose runner is missing.
        runnable = [r["debian"] for r in rows if r["debian"] == host or shutil.which(r["runner"])]
        if runnable:
            harness.run(
                [ROOT / "tools/debian_runtimes.py", "root", work / "roots", *runnable],
                check=True,
                timeout=TIMEOUT * 2,
            )
        for row in rows:
            arch = row["debian"]
            with self.subTest(arch):
                packages = sorted(RELEASE.glob(f"console-suite_*_{arch}.deb"))
                self.assertEqual(len(packages), 1, f"{RELEASE}: not one package for {arch}")
                package = packages[0]
                depends = harness.run(
                    ["dpkg-deb", "-f", package, "Depends"], check=True, text=True, timeout=TIMEOUT
                ).stdout
                for runtime in ("libc6 (>= ", "libstdc++6 (>= "):
                    self.assertIn(runtime, depends, f"{package.name}: Depends: {depends}")
                self.assertNotIn("-cross", depends, f"{package.name}: Depends: {depends}")
                runner = row["runner"]
                if arch != host and not shutil.which(runner):
                    self.skipTest(f"{arch}: its runner {runner} is not installed")
                root = work / "roots" / arch
                before = files(root)
                dpkg = ["dpkg", f"--root={root}", "--force-not-root"]
                harness.run([*dpkg, "-i", package], check=True, timeout=TIMEOUT)
                # The root's loader and libraries alone, never this machine's.
                qemu = [] if arch == host else [shutil.which(runner), "-L", root]
                for program in PROGRAMS:
                    path = root / "usr/bin" / program
                    done = harness.run(
                        [*qemu, loader(root, path, arch), "--inhibit-cache", "--library-path"]
                        + [library_dirs(root, arch), path],
                        env={"PATH": "/usr/bin:/bin", "LC_ALL": "C"},
                        timeout=TIMEOUT,
                    )
                    expected = (ROOT / "programs" / program / "expected.out").read_bytes()
                    self.assertRan(done, status=0, stdout=expected, stderr=b"")
                harness.run([*dpkg, "--purge", "console-suite"], check=True, timeout=TIMEOUT)
                self.assertEqual(files(root), before, f"{arch}: the purge left the root changed")


if __name__ == "__main__":
    if RELEASE is None or not RELEASE.is_dir():
        sys.exit("usage: .ci/check_debs.py DIR")
    del sys.argv[1:]
    harness.main()
