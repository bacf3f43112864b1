#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
"""Makes the release's package repositories, for apt and for dnf and zypper:

    tools/make_repos.py DIR EPOCH PACKAGE... [-- GPG...]

DIR/apt, an apt repository (suite "stable", component "main") of every .deb given, written by
apt-ftparchive, and DIR/rpm, an RPM repository of every binary .rpm given, written by
createrepo_c, each where such a package is given. GPG..., a gpg command that signs with the
release's key, signs them: InRelease and Release.gpg, and repodata/repomd.xml.asc. Every time
they hold is EPOCH, so the same packages and key give the same bytes. Prints every file made,
relative to DIR, one a line. A package that a tool does not index is refused.

apt-ftparchive rather than reprepro: it keeps no database, so the repository is a function of
the packages given, takes several versions of a package side by side, and dates its Release by an
option, where reprepro writes the time it runs."""

import email.utils
import gzip
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

SUITE = "stable"
COMPONENT = "main"
ORIGIN = "console_suite"
LIMIT = 300


class Fault(Exception):
    """A reason to stop, in one line."""


# Only what the tools need: no apt configuration, locale or time zone of the caller's.
ENV = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C", "TZ": "UTC"}


def run(command, cwd=None, stdin=None):
    """command's standard output; its standard error in the one line a failure gives."""
    try:
        done = subprocess.run(
            command, cwd=cwd, input=stdin, capture_output=True, env=ENV, timeout=LIMIT
        )
    except subprocess.TimeoutExpired as error:
        raise Fault(f"{command[0]} took more than {LIMIT} s") from error
    except OSError as error:
        raise Fault(f"cannot run {command[0]}: {error.strerror}") from error
    if done.returncode != 0:
        said = done.stderr.decode(errors="replace").strip().splitlines()
        raise Fault(f"{command[0]} failed: {said[-1] if said else f'status {done.returncode}'}")
    return done.stdout


def stanzas(text):
    """The paragraphs of a Debian control file, in name order: apt-ftparchive gives them in the
    order the file system lists the pool."""
    paragraphs = [p.strip("\n") + "\n" for p in text.split("\n\n") if p.strip()]
    return "\n".join(sorted(paragraphs, key=lambda p: p.split("\nFilename: ")[1].split("\n")[0]))


def sorted_release(text):
    """Release with each list of sums in name order, for the same reason."""
    out, block = [], []
    for line in text.splitlines():
        if line.startswith(" "):
            block.append(line)
            continue
        out += sorted(block, key=lambda entry: entry.split()[-1])
        block = []
        out.append(line)
    out += sorted(block, key=lambda entry: entry.split()[-1])
    return "\n".join(out) + "\n"


def apt_repository(top, debs, epoch):
    """top/apt; the files made, relative to top."""
    apt = top / "apt"
    made = []
    architectures, served = set(), set()
    for deb in debs:
        fields = run(["dpkg-deb", "--field", deb, "Package", "Architecture"]).decode()
        package = fields.split("Package: ")[1].split("\n")[0]
        architectures.add(fields.split("Architecture: ")[1].split("\n")[0])
        pool = apt / "pool" / COMPONENT / package[0] / package
        pool.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(deb, pool / deb.name)
        made.append(pool / deb.name)
    # The options no apt.conf of the machine's may change.
    options = ["-o", "APT::FTPArchive::MD5=false", "-o", "APT::FTPArchive::SHA1=false"]
    dists = apt / "dists" / SUITE
    for architecture in sorted(architectures):
        index = dists / COMPONENT / f"binary-{architecture}"
        index.mkdir(parents=True)
        listed = run(
            ["apt-ftparchive", *options, "--arch", architecture, "packages", "pool"], cwd=apt
        )
        text = stanzas(listed.decode()).encode()
        served.update(re.findall(r"^Filename: pool/.*/([^/\n]+)$", text.decode(), re.M))
        (index / "Packages").write_bytes(text)
        with open(index / "Packages.gz", "wb") as raw:
            with gzip.GzipFile(filename="", mode="wb", fileobj=raw, mtime=0) as packed:
                packed.write(text)
        made += [index / "Packages", index / "Packages.gz"]
    # apt-ftparchive passes over a package it cannot read, saying so on standard error alone.
    for deb in debs:
        if deb.name not in served:
            raise Fault(f"{deb}: apt-ftparchive did not index it")
    date = email.utils.formatdate(epoch, usegmt=True)
    fields = {
        "Origin": ORIGIN,
        "Label": ORIGIN,
        "Suite": SUITE,
        "Codename": SUITE,
        "Date": date,
        "Architectures": " ".join(sorted(architectures)),
        "Components": COMPONENT,
        "Description": "console_suite's Debian packages",
    }
    for name, value in fields.items():
        options += ["-o", f"APT::FTPArchive::Release::{name}={value}"]
    release = run(["apt-ftparchive", *options, "release", "."], cwd=dists)
    (dists / "Release").write_text(sorted_release(release.decode()), encoding="utf-8")
    made.append(dists / "Release")
    return made


def rpm_repository(top, rpms, epoch):
    """top/rpm; the files made, relative to top."""
    repository = top / "rpm"
    repository.mkdir()
    # Each package's time in the index is its file's.
    for rpm in rpms:
        shutil.copyfile(rpm, repository / rpm.name)
        os.utime(repository / rpm.name, (epoch, epoch))
    # gzip, which every zypper and dnf reads; no sqlite databases, which hold the time they are
    # made; one worker, so that the packages are read in one order.
    run(
        [
            "createrepo_c",
            "--quiet",
            "--no-database",
            "--workers=1",
            "--general-compress-type=gz",
            f"--revision={epoch}",
            "--set-timestamp-to-revision",
            "--distro=cpe:/o:any:linux,Linux",
            str(repository),
        ]
    )
    # So does createrepo_c, with status 0.
    repomd = (repository / "repodata/repomd.xml").read_text(encoding="utf-8")
    primary = re.search(r'<location href="(repodata/[^"]*-primary\.xml\.gz)"', repomd).group(1)
    served = re.findall(
        r'<location href="([^"]+)"', gzip.decompress((repository / primary).read_bytes()).decode()
    )
    for rpm in rpms:
        if rpm.name not in served:
            raise Fault(f"{rpm}: createrepo_c did not index it: it is not an RPM package it reads")
    return sorted(p for p in repository.rglob("*") if p.is_file())


def main(argv):
    if "--" in argv:
        gpg = argv[argv.index("--") + 1 :]
        argv = argv[: argv.index("--")]
    else:
        gpg = []
    if len(argv) < 4 or not argv[2].isdigit():
        print(
            "tools/make_repos.py: usage: tools/make_repos.py DIR EPOCH PACKAGE... [-- GPG...]",
            file=sys.stderr,
        )
        return 1
    top, epoch = Path(argv[1]), int(argv[2])
    packages = [Path(name) for name in argv[3:]]
    try:
        for name in ("apt", "rpm"):
            if os.path.lexists(top / name):
                raise Fault(f"{top / name} is in the way: the repository is made there")
        debs = [p for p in packages if p.name.endswith(".deb")]
        rpms = [p for p in packages if p.name.endswith(".rpm") and not p.name.endswith(".src.rpm")]
        others = [p for p in packages if p not in debs and p not in rpms]
        if others:
            raise Fault(f"{others[0]} is not a Debian package or a binary RPM package")
        made = []
        if debs:
            made += apt_repository(top, sorted(debs, key=lambda p: p.name), epoch)
        if rpms:
            made += rpm_repository(top, sorted(rpms, key=lambda p: p.name), epoch)
        if gpg and debs:
            dists = top / "apt" / "dists" / SUITE
            release = (dists / "Release").read_bytes()
            (dists / "InRelease").write_bytes(run([*gpg, "--clearsign"], stdin=release))
            (dists / "Release.gpg").write_bytes(
                run([*gpg, "--armor", "--detach-sign"], stdin=release)
            )
            made += [dists / "InRelease", dists / "Release.gpg"]
        if gpg and rpms:
            repomd = top / "rpm" / "repodata" / "repomd.xml"
            (repomd.parent / "repomd.xml.asc").write_bytes(
                run([*gpg, "--armor", "--detach-sign"], stdin=repomd.read_bytes())
            )
            made.append(repomd.parent / "repomd.xml.asc")
    except (Fault, OSError) as fault:
        print(f"tools/make_repos.py: {fault}", file=sys.stderr)
        return 1
    for path in sorted(made):
        print(path.relative_to(top))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
