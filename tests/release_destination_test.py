#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
"""tools/release's DIR is only where the release goes: any name gives the bytes a plain folder
gets, a full disk or a SIGKILL leaves one whole release, and a release inside another's is
refused.

    release_destination_test.py SOURCE FIXTURE setup|cleanup
    release_destination_test.py SOURCE FIXTURE TESTCASE

"setup" makes FIXTURE/tree (one target, no RPM package: see release_fixture.py), FIXTURE/plain,
its release with --keep-builds, whose builds every case takes again (so that a case's release
takes a second), and FIXTURE/earlier, a copy with a file changed and its sums made anew;
"cleanup" removes the kept builds. A failing case prints the command, its status and its
standard error."""

import ctypes
import hashlib
import os
import shutil
import re
import signal
import struct
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.dont_write_bytecode = True
import harness  # noqa: E402
from release_fixture import earlier_release, note_kept, one_target_tree, remove_kept  # noqa: E402

SOURCE = FIXTURE = None
OPTIONS = ["--without-glibc-source", "--keep-builds"]
MARKER = ".console_suite-release"


def environment():
    """The caller's, with the shim (see setup) first on PATH: every release of the cases has the
    same PATH, and so takes the set-up's builds."""
    env = {key: value for key, value in os.environ.items() if key != "SOURCE_DATE_EPOCH"}
    env["PATH"] = f"{FIXTURE / 'shim'}{os.pathsep}{env['PATH']}"
    return env


def release(folder, **kwargs):
    command = [str(FIXTURE / "tree/tools/release"), *OPTIONS, str(folder)]
    result = harness.run(command, env=environment(), text=True, timeout=300)
    result.shown = f"{' '.join(command)}: status {result.returncode}\n{result.stderr}"
    return result


def files(folder):
    """Every file of a release folder and its bytes' SHA-256."""
    return {
        entry.name: hashlib.sha256(entry.read_bytes()).hexdigest()
        for entry in sorted(Path(folder).iterdir())
        if entry.is_file()
    }


def whole(folder):
    """DIR's SHA256SUMS, after checking that every file it lists is there with its sum."""
    listing = (Path(folder) / "SHA256SUMS").read_text(encoding="utf-8")
    for line in listing.splitlines():
        digest, name = line.split("  ", 1)
        if hashlib.sha256((Path(folder) / name).read_bytes()).hexdigest() != digest:
            raise AssertionError(f"{folder}/{name}: not the SHA-256 SHA256SUMS lists")
    return listing


def put_earlier(folder):
    """The earlier release into folder, as a release leaves it."""
    for entry in (FIXTURE / "earlier").iterdir():
        if entry.is_dir():
            shutil.copytree(entry, folder / entry.name)
        else:
            shutil.copy2(entry, folder / entry.name)


def setup():
    shutil.rmtree(FIXTURE, ignore_errors=True)
    tree = FIXTURE / "tree"
    why = one_target_tree(SOURCE, tree, rpm=False)
    if why:
        print(f"skipped: {why}")
        return 0
    # sha512sum, which holds the release while FIXTURE/hold exists, its stage made (Nested).
    shim = FIXTURE / "shim/sha512sum"
    shim.parent.mkdir()
    shim.write_text(
        "#!/bin/sh\n"
        f'if [ -e "{FIXTURE}/hold" ]; then\n'
        f'  : >"{FIXTURE}/held"\n'
        f'  while [ -e "{FIXTURE}/hold" ]; do sleep 0.05; done\n'
        "fi\n"
        f'exec "{shutil.which("sha512sum")}" "$@"\n',
        encoding="utf-8",
    )
    shim.chmod(0o755)
    before = set(Path("/tmp").glob("console_suite-release.*"))
    made = release(FIXTURE / "plain")
    if made.returncode != 0:
        print(made.shown)
        return 1
    # The work folder whose builds the cases take, removed after them ("cleanup"): this tree's
    # alone, whatever other releases run on the machine.
    note_kept(FIXTURE, tree, before)
    # An earlier release, whole, other than the new and much smaller (so that a new one copied
    # over it, not renamed, runs out of room on a full disk).
    earlier_release(FIXTURE / "plain", FIXTURE / "earlier")
    return 0


class DirNames(harness.TestCase):
    """Any name DIR may have gives the bytes a plain folder gets; the backtick runs nothing."""

    NAMES = {
        "space": "a b",
        "plus": "c++",
        "dollar": "$HOME$x",
        "backtick": "`touch INJECTED`",
        "star": "*",
        "question": "?",
        "bracket": "[ab]",
        "hash": "#x",
        "ampersand": "a&b",
        "colon": "a:b",
        "bar": "a|b",
        "less": "<x",
        "parenthesis": "(x)",
        "accent": "é",
        "percent": "%{_tmppath}",
        "long": "l" * 240,
    }

    def test_names(self):
        plain = files(FIXTURE / "plain")
        for case, name in self.NAMES.items():
            with self.subTest(case):
                work = FIXTURE / "names" / case
                shutil.rmtree(work, ignore_errors=True)
                work.mkdir(parents=True)
                made = release(work / name)
                self.assertEqual(made.returncode, 0, made.shown)
                self.assertEqual(files(work / name), plain, made.shown)
                self.assertEqual(sorted(p.name for p in work.iterdir()), [name], made.shown)
                self.assertFalse((FIXTURE / "tree/INJECTED").exists())
                self.assertFalse(Path("INJECTED").exists())


class FullDisk(harness.TestCase):
    """A small tmpfs mounted as DIR, holding the earlier release and a file the earlier release
    lists, of so much that the new release finds that room (KiB) left: DIR holds one whole
    release, the new where it fitted, and a full disk fails in one line."""

    # KiB left: what DIR must then hold. The new release takes about 4.5 MiB.
    ROOM = {0: "earlier", 4: "earlier", 64: "earlier", 1024: "earlier", 2048: "earlier"}
    ROOM.update({3072: "earlier", 4096: "earlier", 8192: "new"})

    def test_room(self):
        size = sum((FIXTURE / "earlier" / n).stat().st_size for n in files(FIXTURE / "earlier"))
        new = whole(FIXTURE / "plain")
        for room, holds in self.ROOM.items():
            with self.subTest(room=room):
                folder = FIXTURE / "disk" / str(room)
                shutil.rmtree(folder, ignore_errors=True)
                folder.mkdir(parents=True)
                mount = subprocess.run(
                    [
                        "mount",
                        "-t",
                        "tmpfs",
                        "-o",
                        f"size={size // 1024 + room + 4096}k",
                        "none",
                        str(folder),
                    ],
                    capture_output=True,
                    text=True,
                    check=False,
                )
                if mount.returncode != 0:
                    self.skipTest(f"no tmpfs can be mounted here: {mount.stderr.strip()}")
                try:
                    put_earlier(folder)
                    free = shutil.disk_usage(folder).free // 1024
                    with open(folder / MARKER, "a", encoding="utf-8") as marker:
                        marker.write("filler\n")
                    filler = max(free - room - 8, 0)
                    if filler:
                        subprocess.run(
                            ["fallocate", "-l", f"{filler}k", str(folder / "filler")], check=True
                        )
                    made = release(folder)
                    lines = made.stderr.splitlines()
                    if holds == "new":
                        self.assertEqual(made.returncode, 0, made.shown)
                        self.assertEqual(whole(folder), new, made.shown)
                        self.assertIn("renamed into it one by one", lines[-1], made.shown)
                    else:
                        self.assertEqual(made.returncode, 1, made.shown)
                        self.assertEqual(whole(folder), whole(FIXTURE / "earlier"), made.shown)
                        # One line says why, whatever warnings came before it.
                        errors = [n for n in lines if not n.startswith("tools/release: warning: ")]
                        self.assertEqual(len(errors), 1, made.shown)
                        self.assertRegex(errors[0], "^tools/release: .*(No space left|disk full)")
                    # No stage is left; the release's own folders are its repositories.
                    self.assertEqual(
                        sorted(p.name for p in folder.iterdir() if p.is_dir()), ["apt"], made.shown
                    )
                finally:
                    subprocess.run(["umount", str(folder)], check=False)


class Watch:
    """The changes the kernel reports (inotify) in a folder and in the folders made in it: each
    file made, written, closed, renamed, removed or changed in its mode is one. A run of the same
    change to the same file is one change: the kernel merges such events where they are not yet
    read, so that only the runs are the same from one release to the next."""

    MASK = 0x2 | 0x4 | 0x8 | 0x40 | 0x80 | 0x100 | 0x200  # modify attrib close moves create delete
    IN_ISDIR = 0x40000000
    IN_CREATE = 0x100

    def __init__(self, folder):
        self.libc = ctypes.CDLL(None, use_errno=True)
        self.fd = self.libc.inotify_init1(os.O_NONBLOCK | os.O_CLOEXEC)
        self.top = folder
        self.folders = {}
        self.last = None
        self.add(folder)

    def add(self, folder):
        watch = self.libc.inotify_add_watch(self.fd, os.fsencode(folder), self.MASK)
        if watch >= 0:
            self.folders[watch] = folder
        for entry in Path(folder).iterdir() if watch >= 0 else ():
            if entry.is_dir() and not entry.is_symlink():
                self.add(entry)

    def changes(self):
        """The changes reported since the last call: each its event mask and path under the
        folder watched (a folder by the name it had when the watch began)."""
        try:
            data = os.read(self.fd, 65536)
        except BlockingIOError:
            return []
        changes, offset = [], 0
        while offset < len(data):
            watch, mask, _, length = struct.unpack_from("iIII", data, offset)
            name = os.fsdecode(data[offset + 16 : offset + 16 + length].rstrip(b"\0"))
            offset += 16 + length
            folder = self.folders.get(watch)
            change = (mask, os.path.relpath(os.path.join(folder, name), self.top) if folder else "")
            if change != self.last:
                changes.append(change)
                self.last = change
            if mask & self.IN_CREATE and mask & self.IN_ISDIR and folder:
                self.add(os.path.join(folder, name))
        return changes

    def close(self):
        os.close(self.fd)


def kind(change):
    """What a change is, whichever file of the release it is to: its event, the folder beside DIR
    it lies in (DIR, the stage, or none: the folder itself), and whether the file is the marker,
    which names each file before it is written. The folders within a release are one with it: the
    release reaches DIR in one step."""
    mask, path = change
    parts = Path(path).parts
    return mask, parts[0] if len(parts) > 1 else "", path == os.path.join(*parts[:1], MARKER)


class KilledAfterWrites(harness.TestCase):
    """A release killed (SIGKILL, to all it started) once K changes were made in DIR or beside
    it leaves one whole release there, and the next release succeeds. The Ks are taken from a
    release run to its end and watched: one for each kind of change that follows another kind
    (a file made after the marker is written, the marker written after a file is closed, the
    first of the modes set, the exchange, the earlier release's removal), the first time it
    does."""

    def test_kill(self):
        new = whole(FIXTURE / "plain")
        top = FIXTURE / "kill" / "traced"
        shutil.rmtree(top, ignore_errors=True)
        (top / "dir").mkdir(parents=True)
        put_earlier(top / "dir")
        traced = []
        self.assertTrue(
            self.kill_after(None, top, top / "dir", traced), "the traced release failed"
        )
        self.assertEqual(whole(top / "dir"), new)
        counts, seen = [], set()
        for count, change in enumerate(traced, 1):
            step = (kind(traced[count - 2]) if count > 1 else None, kind(change))
            if step not in seen:
                seen.add(step)
                counts.append(count)
        for count in counts:
            with self.subTest(changes=count, change=traced[count - 1]):
                top = FIXTURE / "kill" / str(count)
                shutil.rmtree(top, ignore_errors=True)
                folder = top / "dir"
                folder.mkdir(parents=True)
                put_earlier(folder)
                ended = self.kill_after(count, top, folder)
                self.assertIn(whole(folder), (new, whole(FIXTURE / "earlier")))
                made = release(folder)
                self.assertEqual(made.returncode, 0, made.shown)
                self.assertEqual(whole(folder), new, made.shown)
                self.assertEqual([p.name for p in top.iterdir()], ["dir"], made.shown)
                if ended:
                    break

    def kill_after(self, count, top, folder, traced=None):
        """Runs the release, killed once count changes were made under top (None: never, each
        change appended to traced); whether it ended first."""
        watch = Watch(top)
        try:
            started = subprocess.Popen(
                [str(FIXTURE / "tree/tools/release"), *OPTIONS, str(folder)],
                env=environment(),
                stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL,
                start_new_session=True,
            )
            seen = 0
            while (count is None or seen < count) and started.poll() is None:
                changes = watch.changes()
                seen += len(changes)
                if traced is not None:
                    traced += changes
                if not changes:
                    time.sleep(0.0005)
            if count is not None and seen >= count and started.poll() is None:
                os.killpg(started.pid, signal.SIGKILL)
            started.wait(timeout=300)
            if traced is not None:
                # What came after the last look.
                time.sleep(0.1)
                traced += watch.changes()
            return started.returncode == 0
        finally:
            watch.close()


class Nested(harness.TestCase):
    """A release into a folder inside, or holding, the DIR, the stage or the work folder of a
    release that runs is refused in one line, and makes nothing."""

    def test_nested(self):
        top = FIXTURE / "nested"
        shutil.rmtree(top, ignore_errors=True)
        top.mkdir()
        (FIXTURE / "hold").touch()
        (FIXTURE / "held").unlink(missing_ok=True)
        command = [str(FIXTURE / "tree/tools/release"), *OPTIONS, str(top / "outer/dir")]
        held = subprocess.Popen(
            command, env=environment(), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True
        )
        try:
            deadline = time.monotonic() + 120
            while not (FIXTURE / "held").exists():
                self.assertIsNone(held.poll(), "the release ended before it was held")
                self.assertLess(time.monotonic(), deadline)
                time.sleep(0.05)
            work = next(
                path
                for path in Path("/tmp").glob("console_suite-release.*")
                if (path / "dir").is_file() and str(top) in (path / "dir").read_text()
            )
            stage = Path((work / "dir").read_text(encoding="utf-8").splitlines()[1])
            outer = top / "outer"
            cases = {
                "inside_dir": (
                    outer / "dir/inner",
                    f"{outer}/dir/inner lies inside {outer}/dir, which another release is "
                    "writing: give a folder outside it",
                ),
                "holding_dir": (
                    outer,
                    f"{outer} holds {outer}/dir, which another release is writing: give a "
                    "folder that does not",
                ),
                "inside_stage": (
                    stage / "x",
                    f"{stage}/x lies inside {stage}, which another release is writing: give a "
                    "folder outside it",
                ),
                "inside_work": (
                    work / "x",
                    f"{work}/x lies in {work}, a release's work folder: give a folder outside it",
                ),
                "holding_work": (
                    Path("/tmp"),
                    re.compile(
                        r"/tmp holds /tmp/console_suite-release\.[0-9a-f]{20}, a release's work "
                        "folder: give a folder that does not"
                    ),
                ),
            }
            for case, (folder, expected) in cases.items():
                with self.subTest(case):
                    if FIXTURE.is_relative_to(folder):
                        # The release refuses first a folder that holds its source tree.
                        self.skipTest(f"{folder} holds this build's fixture, so the source tree")
                    existed = folder.exists()
                    made = release(folder)
                    self.assertEqual(made.returncode, 1, made.shown)
                    if isinstance(expected, str):
                        expected = re.compile(re.escape(expected))
                    self.assertRegex(made.stderr, f"^tools/release: {expected.pattern}\n$")
                    self.assertEqual(folder.exists(), existed, made.shown)
        finally:
            (FIXTURE / "hold").unlink()
            _, error = held.communicate(timeout=300)
        self.assertEqual(held.returncode, 0, error)


def main(argv):
    global SOURCE, FIXTURE
    SOURCE, FIXTURE = Path(argv[1]).resolve(), Path(argv[2]).resolve()
    if argv[3] == "setup":
        return setup()
    if argv[3] == "cleanup":
        remove_kept(FIXTURE)
        return 0
    if not (FIXTURE / "plain").is_dir():
        print("skipped: the set-up made no release")
        return 0
    tempfile.tempdir = str(FIXTURE)
    harness.main([argv[3]])


if __name__ == "__main__":
    sys.exit(main(sys.argv))
