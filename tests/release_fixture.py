# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
"""The tree the release's tests run tools/release on: a git repository of the source's tracked
files whose cmake/targets.txt lists its first target alone, so that a release of it takes
seconds. Its commands run through the harness, which shows a failing one."""

import hashlib
import shutil
from pathlib import Path

import harness

# What tools/release needs of the machine, besides the targets' own packages.
TOOLS = ("dpkg-query", "dpkg-buildflags", "dpkg-deb", "flock", "git", "rpmbuild")
GIT = ["-c", "user.name=test", "-c", "user.email=test@example.org", "-c", "commit.gpgsign=false"]


def one_target_tree(source, tree, env=None, rpm=True):
    """Makes tree from source, committed with env (a committer date, say); returns why it
    cannot be made here, or None. Without rpm, the target gets no RPM package."""
    if not (source / ".git").exists():
        return "not a git checkout: the release's tree is made from the tracked files"
    for tool in TOOLS:
        if not shutil.which(tool):
            return f"{tool}, which the release needs, is not on PATH"
    tree.mkdir(parents=True)
    tracked = harness.run(
        ["git", "-C", source, "ls-files", "-z"], check=True, text=True
    ).stdout.split("\0")
    for name in filter(None, tracked):
        if (source / name).is_file():
            (tree / name).parent.mkdir(parents=True, exist_ok=True)
            shutil.copy2(source / name, tree / name)
    targets = tree / "cmake/targets.txt"
    lines = targets.read_text(encoding="utf-8").splitlines(keepends=True)
    comments = [line for line in lines if line.lstrip().startswith("#") or not line.strip()]
    first = next(line for line in lines if line not in comments)
    if not rpm:
        fields = first.split()
        fields[7] = "-"
        first = " ".join(fields) + "\n"
    targets.write_text("".join(comments) + first, encoding="utf-8")
    # No background maintenance: a commit would start it, and it writes into the repository while
    # a case lists or releases it. The cases' copies of the tree keep its configuration.
    for step in (
        ["init", "-q"],
        ["config", "maintenance.auto", "false"],
        ["config", "gc.auto", "0"],
        ["add", "-A"],
        ["commit", "-q", "-m", "the suite, with one target"],
    ):
        harness.run(["git", "-C", tree, *GIT, *step], check=True, env=env)
    return None


def run_release(tree, folder, env, options=()):
    """tools/release of tree into folder, without glibc's source as the cases' releases go, and
    with env and options; its result, whatever its status."""
    return harness.run(
        [tree / "tools/release", "--without-glibc-source", *options, folder], env=env, text=True
    )


def note_kept(fixture, tree, before):
    """Notes in fixture the work folders a release of tree with --keep-builds left (see
    kept_work_folders), for remove_kept when the cases are done."""
    kept = kept_work_folders(tree, before)
    (fixture / "work").write_text("".join(f"{path}\n" for path in kept), encoding="utf-8")


def remove_kept(fixture):
    """Removes the work folders note_kept noted in fixture, if any."""
    if (fixture / "work").exists():
        for path in (fixture / "work").read_text(encoding="utf-8").split():
            shutil.rmtree(path, ignore_errors=True)


def kept_work_folders(tree, before):
    """The work folders in /tmp, not among before, whose source file names tree: the builds a
    release of tree with --keep-builds left, and no other release's, though another fixture's
    tree holds the same files."""
    wanted = f"{Path(tree).resolve()}\n".encode()
    kept = []
    for path in set(Path("/tmp").glob("console_suite-release.*")) - set(before):
        try:
            if (path / "source").read_bytes() == wanted:
                kept.append(path)
        except OSError:
            continue  # another release's, gone or not yet made
    return sorted(kept)


def earlier_release(release, earlier):
    """Makes earlier, a whole release other than release and much smaller, as an earlier one
    would lie in DIR: release's files cut short and changed, and the sums made anew. The marker
    names a package repository's folder too ("apt/")."""
    marker = ".console_suite-release"
    shutil.copytree(release, earlier)
    for entry in earlier.rglob("*"):
        if entry.is_file() and entry.name not in (marker, "SHA512SUMS", "SHA256SUMS"):
            entry.write_bytes(entry.read_bytes()[:1000] + b"An earlier release.\n")
    names = [n for n in (earlier / marker).read_text(encoding="utf-8").split() if n[-1] != "/"]
    for sums, digest in (("SHA512SUMS", hashlib.sha512), ("SHA256SUMS", hashlib.sha256)):
        listed = names[: names.index(sums)]
        (earlier / sums).write_text(
            "".join(f"{digest((earlier / n).read_bytes()).hexdigest()}  {n}\n" for n in listed),
            encoding="utf-8",
        )
