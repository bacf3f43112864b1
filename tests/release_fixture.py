# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
"""The tree the release's tests run tools/release on: a git repository of the source's tracked
files whose cmake/targets.txt lists its first target alone, so that a release of it takes
seconds; and how a case says what it found."""

import shutil
import subprocess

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
    tracked = subprocess.run(
        ["git", "-C", str(source), "ls-files", "-z"], check=True, capture_output=True, text=True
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
        subprocess.run(
            ["git", "-C", str(tree), *GIT, *step], check=True, capture_output=True, env=env
        )
    return None


def run_release(tree, folder, env):
    """tools/release of tree into folder, without glibc's source as the cases' releases go, and
    with env; its result, whatever its status."""
    return subprocess.run(
        [str(tree / "tools/release"), "--without-glibc-source", str(folder)],
        env=env,
        capture_output=True,
        text=True,
        check=False,
    )


def report(why):
    """A case's status from what it found: None passed; "FAIL: ..." failed, and is printed;
    anything else is why it was skipped, printed as "skipped: ..."."""
    if why and why.startswith("FAIL: "):
        print(why[len("FAIL: ") :])
        return 1
    if why:
        print(f"skipped: {why}")
    return 0
