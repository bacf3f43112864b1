#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
"""Interrupts tools/release at a named step and checks that DIR holds one whole release.

    release_interrupt_case.py SOURCE FIXTURE setup|cleanup
    release_interrupt_case.py SOURCE FIXTURE CASE SIGNAL STEP HOLDS STATUS

"setup" makes FIXTURE/tree, a git repository of SOURCE's tracked files whose cmake/targets.txt lists
its first target alone, without an RPM package (a release of it takes seconds), FIXTURE/prebuilt,
a release of it with the cases' change, whose builds it keeps (--keep-builds) for the cases that
hold the release after its build: they take them, one at a time, through one PATH shim folder,
FIXTURE/shim; and FIXTURE/earlier, a whole release other than the new one (prebuilt's files
changed, and its sums made anew). "cleanup" removes the kept builds. A case
copies the tree and the earlier release into FIXTURE/CASE, commits the change (so the new release
differs), and runs the release, at a SOURCE_DATE_EPOCH a day after the set-up, into the copy of
the earlier one with a PATH shim that holds it at STEP: "build" (its first cpack), "listing"
(its first read of the targets, before it copies the commit), "commit_start" (the exchange of
DIR with the folder beside it that holds the new release) or "commit_end" (the removal of the
earlier release, after it); or, with
SIGNAL "none" and STEP "no_exchange", the exchange fails, as on a file system without it. There it
commits another change (SIGNAL "checkout": the release must still be of the commit it began
with) or sends SIGNAL: INT to the release's process group, as Ctrl-C does; TERM to the release;
KILL to the release and all it started. It then checks the release's exit status (STATUS: a
number, or the signal that ended it, such as SIGINT, as a shell reports 130); that DIR holds a
whole release, every file its SHA256SUMS lists and verifying, and that HOLDS it: "earlier" or
"new"; that no process the shim ran outlives it, nor DIR's lock; and, where it succeeds, that it
wrote no line but its own. After a KILL, a release run again must succeed and leave no stage
beside DIR, nor, where it kept no builds, the killed one's work folder. Skipped where the
release cannot run here.
"""

import hashlib
import os
import shutil
import signal
import subprocess
import sys
import tarfile
import time
from pathlib import Path

# Run from the source tree: no bytecode cache is written into it.
sys.dont_write_bytecode = True
import harness  # noqa: E402
from release_fixture import GIT, earlier_release, note_kept, one_target_tree  # noqa: E402
from release_fixture import remove_kept, run_release  # noqa: E402

RELEASE_OPTIONS = ["--without-glibc-source"]
CHANGE = "\nA change, so that the new release differs.\n"
# The folder beside DIR where the new release is staged: its name ends in a hash of DIR's.
NEXT = ".console_suite-next."
LATER = "A change committed while the release ran."
PATTERNS = {
    "build": ("cpack", ""),
    # The list of targets, read before the commit is copied.
    "listing": ("python3", "tools/lists.py targets"),
    "commit_start": ("python3", NEXT),
    "commit_end": ("rm", NEXT),
    # A file system without the exchange: the call fails, and the release renames file by file.
    "no_exchange": ("python3", NEXT),
}


def run(*command, **kwargs):
    return harness.run(command, check=True, text=True, **kwargs)


def environment(epoch=None):
    env = {key: value for key, value in os.environ.items() if key != "SOURCE_DATE_EPOCH"}
    if epoch:
        env["SOURCE_DATE_EPOCH"] = epoch
    return env


def sums(folder):
    """DIR's SHA256SUMS, after checking every file it lists; a fault is raised as it reads."""
    listing = (folder / "SHA256SUMS").read_text(encoding="utf-8")
    for line in listing.splitlines():
        digest, name = line.split("  ", 1)
        actual = hashlib.sha256((folder / name).read_bytes()).hexdigest()
        if actual != digest:
            raise ValueError(f"{name}: its SHA-256 is not the one SHA256SUMS lists")
    return listing


def commit_change(tree):
    """Commits the cases' change in tree; git's command for it."""
    with open(tree / "README.md", "a", encoding="utf-8") as readme:
        readme.write(CHANGE)
    git = ["git", "-C", str(tree), *GIT]
    run(*git, "commit", "-q", "-a", "-m", "a change")
    return git


def case_environment(fixture, shim_folder):
    """A case's: tomorrow's SOURCE_DATE_EPOCH, the set-up's, and its shim first on PATH."""
    env = environment((fixture / "epoch").read_text(encoding="utf-8").strip())
    env["PATH"] = f"{shim_folder}:{env['PATH']}"
    return env


def setup(source, fixture):
    shutil.rmtree(fixture, ignore_errors=True)
    tree = fixture / "tree"
    # No RPM package: no case interrupts a step of one, and packing it is a third of a release.
    why = one_target_tree(source, tree, rpm=False)
    if why:
        return why
    changed = fixture / "changed"
    shutil.copytree(tree, changed, symlinks=True)
    git = commit_change(changed)
    epoch = int(run(*git, "log", "-1", "--format=%ct").stdout) + 86400
    (fixture / "epoch").write_text(f"{epoch}\n", encoding="utf-8")
    (fixture / "shim").mkdir()
    before = set(Path("/tmp").glob("console_suite-release.*"))
    run(
        str(changed / "tools/release"),
        *RELEASE_OPTIONS,
        "--keep-builds",
        str(fixture / "prebuilt"),
        env=case_environment(fixture, fixture / "shim"),
    )
    note_kept(fixture, changed, before)
    # The release DIR holds before a case's: whole, and other than the new one, as a release of
    # the commit before the change would be, without building that commit a second time.
    earlier_release(fixture / "prebuilt", fixture / "earlier")
    return None


def cleanup(fixture):
    remove_kept(fixture)
    return None


def shim(folder, tool, pattern, fails=False):
    """A tool of that name first on PATH that holds the call whose arguments hold pattern until
    folder/go exists, having made folder/held; or, where it fails, makes that call fail."""
    real = shutil.which(tool)
    folder.mkdir(parents=True)
    script = folder / tool
    held = (
        "exit 1"
        if fails
        else (
            f'if [ ! -e "{folder}/held" ]; then\n'
            f'    : >"{folder}/held"\n'
            f'    while [ ! -e "{folder}/go" ]; do sleep 0.05; done\n'
            "  fi"
        )
    )
    script.write_text(
        "#!/bin/sh\n"
        f'echo $$ >>"{folder}/pids"\n'
        f'case "$*" in *"{pattern}"*)\n'
        f"  {held} ;;\n"
        "esac\n"
        f'exec "{real}" "$@"\n',
        encoding="utf-8",
    )
    script.chmod(0o755)


def case(test, fixture, name, signal_name, step, holds, status):
    """Fails test where the release ends or leaves DIR otherwise than the case says; returns why
    it cannot run, or None. A case held after the build takes the set-up's kept builds."""
    if not (fixture / "earlier").is_dir():
        return "the set-up made no release"
    work = fixture / name
    shutil.rmtree(work, ignore_errors=True)
    shutil.copytree(fixture / "tree", work / "tree", symlinks=True)
    shutil.copytree(fixture / "earlier", work / "dir", symlinks=True)
    earlier = sums(work / "dir")
    tree = work / "tree"
    git = commit_change(tree)
    tool, pattern = PATTERNS[step]
    kept = step != "build"
    shims = fixture / "shim" if kept else work / "shim"
    shutil.rmtree(shims, ignore_errors=True)
    shim(shims, tool, pattern, fails=signal_name == "none")
    env = case_environment(fixture, shims)
    options = [*RELEASE_OPTIONS, *(["--keep-builds"] if kept else [])]
    command = [str(tree / "tools/release"), *options, str(work / "dir")]
    release = subprocess.Popen(
        command,
        env=env,
        stdin=subprocess.DEVNULL,
        stdout=subprocess.DEVNULL,
        stderr=subprocess.PIPE,
        text=True,
        errors="replace",
        start_new_session=True,
    )
    deadline = time.monotonic() + 600
    while signal_name != "none" and not (shims / "held").exists():
        if release.poll() is not None or time.monotonic() > deadline:
            harness.record(command, release.returncode, None, release.stderr.read(), env=env)
            test.fail(f"the release ended ({release.returncode}) before {step}")
        time.sleep(0.05)
    if signal_name == "none":
        pass
    elif signal_name == "checkout":
        # HEAD moves, and the files with it: the release is still of the commit it started with.
        with open(tree / "README.md", "a", encoding="utf-8") as readme:
            readme.write(f"\n{LATER}\n")
        run(*git, "commit", "-q", "-a", "-m", "a change while the release runs")
    elif signal_name == "INT":
        os.killpg(release.pid, signal.SIGINT)
    elif signal_name == "TERM":
        os.kill(release.pid, signal.SIGTERM)
    else:
        os.kill(release.pid, signal.SIGKILL)
        release.wait()
        os.killpg(release.pid, signal.SIGKILL)
    time.sleep(0.5)
    (shims / "go").touch()
    try:
        _, errors = release.communicate(timeout=600)
    except subprocess.TimeoutExpired:
        os.killpg(release.pid, signal.SIGKILL)
        harness.record(command, release.wait(), None, release.stderr.read(), env=env)
        test.fail("the release did not end after the signal")
    done = harness.record(command, release.returncode, None, errors, env=env)
    failures = []
    got = harness.status_of(done)
    if got != status:
        failures.append(f"exit status {got}, not {status}")
    try:
        now = sums(work / "dir")
        held = "earlier" if now == earlier else "new"
        if held != holds:
            failures.append(f"DIR holds the {held} release, not the {holds}")
    except (OSError, ValueError) as error:
        failures.append(f"DIR holds no whole release: {error}")
    failures += survivors(shims / "pids", work / "dir")
    # Nothing but the release's own lines where it succeeds: a date still to come (the cases' is
    # tomorrow) makes no tool warn of each file.
    others = [line for line in errors.splitlines() if not line.startswith("tools/release: ")]
    if others and status == "0":
        failures.append("standard error holds lines not the release's: " + "; ".join(others[:3]))
    if signal_name == "checkout" and not failures:
        archive = next((work / "dir").glob("*-Source.tar.gz"))
        with tarfile.open(archive) as source:
            readme = next(m for m in source.getmembers() if m.name.endswith("/README.md"))
            if LATER in source.extractfile(readme).read().decode("utf-8"):
                failures.append("the release is of the commit checked out while it ran")
    # The release run again is reported where it fails; a fault of the killed one's, with it.
    # One that took kept builds is run again with them, and the killed one's work folder is
    # theirs, which stays.
    if signal_name == "KILL" and not failures:
        if kept:
            again = run_release(tree, work / "dir", env, ["--keep-builds"])
        else:
            again = run_release(tree, work / "dir", environment())
        if again.returncode != 0:
            failures.append("the release run again failed")
        elif any(entry.name.startswith(NEXT) for entry in work.iterdir()):
            failures.append("the release run again left its stage behind")
        elif not kept and any(
            (folder / "dir").is_file()
            and (folder / "dir").read_text(encoding="utf-8").split("\n")[0] == str(work / "dir")
            for folder in Path("/tmp").glob("console_suite-release.*")
        ):
            failures.append("the killed release's work folder is still in /tmp")
    if failures:
        test.fail("; ".join(failures))
    shutil.rmtree(work, ignore_errors=True)
    return None


def survivors(pids, folder):
    """What of the release outlived it: a process the shim ran, or DIR's lock held. The steps
    end within seconds of a SIGKILL (tools/release_step.py)."""
    deadline = time.monotonic() + 10
    alive = []
    while time.monotonic() < deadline:
        alive = []
        for pid in pids.read_text().split() if pids.exists() else []:
            try:
                with open(f"/proc/{pid}/stat", encoding="utf-8") as stat:
                    if stat.read().rsplit(")", 1)[1].split()[0] != "Z":
                        alive.append(pid)
            except OSError:
                pass
        locked = subprocess.run(["flock", "-n", str(folder), "true"], check=False).returncode
        if not alive and not locked:
            return []
        time.sleep(0.1)
    return [f"processes {' '.join(alive)} outlived the release" if alive else "DIR is locked"]


class ReleaseInterrupt(harness.TestCase):
    def test_case(self):
        source, fixture = Path(sys.argv[1]).resolve(), Path(sys.argv[2]).resolve()
        if sys.argv[3] == "setup":
            why = setup(source, fixture)
        elif sys.argv[3] == "cleanup":
            why = cleanup(fixture)
        else:
            why = case(self, fixture, *sys.argv[3:8])
        if why:
            self.skipTest(why)


if __name__ == "__main__":
    harness.main()
