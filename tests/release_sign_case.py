#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
"""Checks tools/release --sign as a user sees it: a signed release verifies, a changed byte does
not, and a key that cannot sign is refused before anything is built.

    release_sign_case.py SOURCE FIXTURE setup|cleanup
    release_sign_case.py SOURCE FIXTURE CASE HOME KEY EXPECTED

"setup" makes FIXTURE/tree, a git repository of SOURCE's tracked files whose cmake/targets.txt
lists its first target alone, committed a day ago; a throwaway RSA key made now in a gpg home of its
own, kept in FIXTURE/gnupg, and its public key as published, FIXTURE/key.asc; and FIXTURE/signed,
a release signed with it, whose builds it keeps (--keep-builds) for the cases that release the
same commit at the same SOURCE_DATE_EPOCH again: what they check is the signatures and the
warning, and a rebuild's bytes are continuous integration's second release's to compare.
"cleanup" removes the kept builds. The cases:

  verifies             every .asc verifies with gpgv and the dearmoured key; each signature
                       carries the key's creation time, SOURCE_DATE_EPOCH being earlier; the sums
                       cover every file but themselves and their own signatures, and check
  tampered_sums        a byte changed in SHA256SUMS or SHA512SUMS: its signature fails
  tampered_source      a byte changed in the source archive: its signature and both sums fail
  same_bytes           the release made again with the same key and SOURCE_DATE_EPOCH, from a
                       copy of the gpg home elsewhere, gives the same bytes
  epoch_after_the_key  with SOURCE_DATE_EPOCH after the key's creation, the signatures carry it
  unsigned             a release without --sign has no .asc and says so on standard error,
                       which is EXPECTED ("@dir@" its DIR)

and the refusals, a release with --sign KEY and a new gpg home made as HOME says, which must exit 1
with EXPECTED as its one line of standard error ("@home@" the gpg home, "@key@" its first key's
fingerprint, "@keys@" all of them), nothing on standard output, no cmake or cpack run and every
file around it as it was: HOME "one" (a key that signs), "two" (two keys of one user ID),
"ecdsa", "eddsa" and "dsa" (keys of the kinds some rpm cannot check: the RPM packages need RSA),
"certify" (a key that may only certify), "passphrase" (a key with a passphrase, and no
pinentry for the agent to ask for it), "expired", "revoked", "stub" (a signing subkey whose
secret part is not there), "public" (only the public key) and "no_gpg" (one key, and gpg not on
PATH). Skipped where a case cannot run here: each case's function returns why, or None, and
raises AssertionError, unittest's failure, where the release is not as it should be.
"""

import hashlib
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import time
from pathlib import Path

# Run from the source tree: no bytecode cache is written into it.
sys.dont_write_bytecode = True
import harness  # noqa: E402
from release_fixture import note_kept, remove_kept, one_target_tree, run_release  # noqa: E402

RELEASE_OPTIONS = ["--without-glibc-source"]
# The set-up's builds, which the releases of its commit and time take.
KEEP = ["--keep-builds"]
USER = "Test <t@example.org>"


def run(*command, **kwargs):
    return harness.run(command, check=True, text=True, **kwargs)


def environment(epoch=None, home=None):
    env = {
        key: value
        for key, value in os.environ.items()
        if key not in ("SOURCE_DATE_EPOCH", "GNUPGHOME")
    }
    if epoch is not None:
        env["SOURCE_DATE_EPOCH"] = str(epoch)
    if home is not None:
        env["GNUPGHOME"] = str(home)
    return env


def stop_agent(home):
    """Ends the agent gpg started for that home, if there is one."""
    if shutil.which("gpgconf"):
        subprocess.run(
            ["gpgconf", "--homedir", str(home), "--kill", "all"], capture_output=True, check=False
        )


class GpgHome:
    """A throwaway gpg home in a short temporary path (the agent's socket name is limited), its
    agent ended and its folder removed on leaving."""

    def __init__(self, copy_of=None):
        self.path = Path(tempfile.mkdtemp(prefix="gpg-"))
        if copy_of:
            shutil.copytree(copy_of, self.path, dirs_exist_ok=True)

    def gpg(self, *arguments, **kwargs):
        return run(
            "gpg", "--homedir", str(self.path), "--batch", "--passphrase", "", *arguments, **kwargs
        )

    def fingerprints(self, secret=True):
        listing = self.gpg("--with-colons", "--list-secret-keys" if secret else "--list-keys")
        lines = listing.stdout.splitlines()
        return [
            lines[index + 1].split(":")[9]
            for index, line in enumerate(lines)
            if line.startswith(("sec:", "pub:"))
        ]

    def __enter__(self):
        return self

    def __exit__(self, *_):
        stop_agent(self.path)
        shutil.rmtree(self.path, ignore_errors=True)


def listing(folder):
    """Every file and folder under folder, with its mode, size, time and SHA-256."""
    entries = []
    for path in sorted(folder.rglob("*")):
        status = path.lstat()
        # A link is taken as it is: the PATH of links holds every program on PATH.
        regular = stat.S_ISREG(status.st_mode)
        digest = hashlib.sha256(path.read_bytes()).hexdigest() if regular else ""
        entries.append(
            (
                str(path.relative_to(folder)),
                status.st_mode,
                status.st_size,
                status.st_mtime_ns,
                digest,
            )
        )
    return entries


def gpgv(keyring, signature):
    """gpgv's status lines for the signature beside its file (apt's InRelease signs itself), or
    None where it does not verify."""
    signed = [] if signature.name == "InRelease" else [signature.with_suffix("")]
    done = harness.run(
        ["gpgv", "--status-fd", "1", "--keyring", keyring, signature, *signed], text=True
    )
    return done.stdout if done.returncode == 0 else None


# The package repositories' signatures, beside the .asc files.
REPOSITORY_SIGNATURES = {
    "apt/dists/stable/InRelease",
    "apt/dists/stable/Release.gpg",
    "rpm/repodata/repomd.xml.asc",
}


def signature_times(release, keyring):
    """The time each signature of the release carries, by its path, where it verifies; raises
    where one does not."""
    times = {}
    found = {p for p in release.rglob("*") if p.name.endswith(".asc")}
    found |= {release / name for name in REPOSITORY_SIGNATURES if (release / name).exists()}
    for signature in sorted(found):
        name = str(signature.relative_to(release))
        status = gpgv(keyring, signature)
        if status is None:
            raise AssertionError(f"{name} does not verify")
        fields = next(line.split() for line in status.splitlines() if " VALIDSIG " in line)
        times[name] = int(fields[4])
    return times


def every_file(folder):
    """Every file in folder and below, by its path in it."""
    return {str(p.relative_to(folder)) for p in folder.rglob("*") if p.is_file()}


def sums_check(release, tool):
    return (
        harness.run(
            [tool, "--quiet", "-c", tool.replace("sum", "").upper() + "SUMS"], cwd=release
        ).returncode
        == 0
    )


def listed(release, sums):
    return {line.split("  ", 1)[1] for line in (release / sums).read_text().splitlines()}


def change_a_byte(path):
    data = bytearray(path.read_bytes())
    middle = len(data) // 2
    # A hexadecimal digit stays one, so that a list of sums keeps its form.
    data[middle] = ord("0") if data[middle] != ord("0") else ord("1")
    path.write_bytes(bytes(data))


def setup(source, fixture):
    shutil.rmtree(fixture, ignore_errors=True)
    tree = fixture / "tree"
    # A day ago, so that SOURCE_DATE_EPOCH is earlier than the key.
    why = one_target_tree(
        source, tree, env=dict(os.environ, GIT_COMMITTER_DATE=f"{int(time.time()) - 86400} +0000")
    )
    if why:
        return why
    if not shutil.which("gpg"):
        return "gpg is not installed"
    with GpgHome() as home:
        home.gpg("--quick-gen-key", USER, "rsa3072", "sign", "never")
        (fixture / "key.asc").write_text(home.gpg("--armor", "--export").stdout, encoding="utf-8")
        before = set(Path("/tmp").glob("console_suite-release.*"))
        run(
            str(tree / "tools/release"),
            *RELEASE_OPTIONS,
            *KEEP,
            "--sign",
            home.fingerprints()[0],
            str(fixture / "signed"),
            env=environment(home=home.path),
        )
        stop_agent(home.path)
        shutil.copytree(home.path, fixture / "gnupg", ignore=shutil.ignore_patterns("S.*"))
    note_kept(fixture, tree, before)
    return None


def cleanup(fixture):
    remove_kept(fixture)
    return None


def keyring(fixture, work):
    """The published key, dearmoured for gpgv, as the README says."""
    work.mkdir(parents=True, exist_ok=True)
    with open(fixture / "key.asc", "rb") as key, open(work / "key.gpg", "wb") as out:
        harness.run(["gpg", "--dearmor"], stdin=key, stdout=out, check=True)
    return work / "key.gpg"


def key_facts(fixture):
    """The fixture key's fingerprint and creation time."""
    with GpgHome(fixture / "gnupg") as home:
        fields = next(
            line.split(":")
            for line in home.gpg(
                "--with-colons", "--fixed-list-mode", "--list-keys"
            ).stdout.splitlines()
            if line.startswith("pub:")
        )
        return home.fingerprints()[0], int(fields[5])


def commit_time(fixture):
    return int(run("git", "-C", str(fixture / "tree"), "log", "-1", "--format=%ct").stdout)


def release_again(fixture, work, epoch, options=()):
    """A release of the fixture tree, signed with a copy of the fixture's key, into work/dir."""
    fingerprint, _ = key_facts(fixture)
    with GpgHome(fixture / "gnupg") as home:
        run(
            str(fixture / "tree/tools/release"),
            *RELEASE_OPTIONS,
            *options,
            "--sign",
            fingerprint,
            str(work / "dir"),
            env=environment(epoch, home.path),
        )
    return work / "dir"


def signed_case(fixture, work, name):
    if not (fixture / "signed").is_dir():
        return "the set-up made no signed release"
    if not shutil.which("gpgv"):
        return "gpgv is not installed"
    keys = keyring(fixture, work)
    release = work / "release"
    shutil.copytree(fixture / "signed", release)
    _, created = key_facts(fixture)
    if name == "verifies":
        failures = []
        times = signature_times(release, keys)
        source = next(release.glob("*-Source.tar.gz")).name
        if (
            set(times)
            != {f"{source}.asc", "SHA512SUMS.asc", "SHA256SUMS.asc"} | REPOSITORY_SIGNATURES
        ):
            failures.append(f"the signatures are {sorted(times)}")
        if set(times.values()) != {created} or commit_time(fixture) >= created:
            failures.append(f"the signatures carry {times}, not the key's creation {created}")
        files = every_file(release) - {".console_suite-release"}
        mine = {"SHA256SUMS", "SHA256SUMS.asc", "SHA512SUMS.asc"}
        if listed(release, "SHA256SUMS") != files - mine:
            failures.append("SHA256SUMS does not list every file but itself and the sums' .asc")
        if listed(release, "SHA512SUMS") != files - mine - {"SHA512SUMS"}:
            failures.append("SHA512SUMS does not list every file but the sums and their .asc")
        if not sums_check(release, "sha256sum") or not sums_check(release, "sha512sum"):
            failures.append("the sums do not check")
        if failures:
            raise AssertionError("; ".join(failures))
        return None
    if name == "tampered_sums":
        for sums in ("SHA256SUMS", "SHA512SUMS"):
            copy = work / sums
            shutil.copytree(release, copy)
            if gpgv(keys, copy / f"{sums}.asc") is None:
                raise AssertionError(f"{sums} does not verify as the release made it")
            change_a_byte(copy / sums)
            if gpgv(keys, copy / f"{sums}.asc") is not None:
                raise AssertionError(f"{sums} with a byte changed verifies")
        return None
    if name == "tampered_source":
        source = next(release.glob("*-Source.tar.gz"))
        if (
            gpgv(keys, source.with_name(source.name + ".asc")) is None
            or not sums_check(release, "sha256sum")
            or not sums_check(release, "sha512sum")
        ):
            raise AssertionError(f"{source.name} does not verify as the release made it")
        change_a_byte(source)
        if gpgv(keys, source.with_name(source.name + ".asc")) is not None:
            raise AssertionError(f"{source.name} with a byte changed verifies")
        for tool in ("sha256sum", "sha512sum"):
            if sums_check(release, tool):
                raise AssertionError(f"{tool} -c passes with a byte of {source.name} changed")
        return None
    if name == "same_bytes":
        again = release_again(fixture, work, commit_time(fixture), KEEP)
        differ = [
            entry
            for entry in sorted(every_file(release) | every_file(again))
            if not (release / entry).is_file()
            or not (again / entry).is_file()
            or (release / entry).read_bytes() != (again / entry).read_bytes()
        ]
        if differ:
            raise AssertionError(f"the releases differ in {', '.join(differ)}")
        return None
    # epoch_after_the_key
    epoch = created + 86400
    times = signature_times(release_again(fixture, work, epoch), keys)
    if set(times.values()) != {epoch}:
        raise AssertionError(f"the signatures carry {times}, not SOURCE_DATE_EPOCH {epoch}")
    return None


def unsigned_case(fixture, work, expected):
    release = run_release(fixture / "tree", work / "dir", environment(), KEEP)
    if release.returncode != 0:
        raise AssertionError("the release failed")
    dest = str(work / "dir")
    # The release of RELEASE_OPTIONS warns first that it holds no glibc source.
    wanted = (
        f"tools/release: warning: no glibc source in {dest}, so it must not be distributed\n"
        f"tools/release: {expected.replace('@dir@', dest)}\n"
    )
    if release.stderr != wanted or release.stdout != f"release in {dest}\n":
        raise AssertionError(
            f"standard error {release.stderr!r}, not {wanted!r}; standard output "
            f"{release.stdout!r}"
        )
    signatures = sorted(
        name
        for name in every_file(work / "dir")
        if name.endswith(".asc") or name in REPOSITORY_SIGNATURES
    )
    if signatures:
        raise AssertionError(f"an unsigned release holds {signatures}")
    return None


def make_keys(home, kind):
    """The keys of a refusal case's gpg home."""
    if kind == "two":
        home.gpg("--quick-gen-key", USER, "ed25519", "sign", "never")
        # A second key of the same user ID: --yes, since gpg asks first.
        home.gpg("--yes", "--quick-gen-key", USER, "ed25519", "sign", "never")
    elif kind in ("ecdsa", "eddsa", "dsa"):
        algorithm = {"ecdsa": "nistp256", "eddsa": "ed25519", "dsa": "dsa2048"}[kind]
        home.gpg("--quick-gen-key", USER, algorithm, "sign", "never")
    elif kind == "passphrase":
        # A passphrase, and an agent whose pinentry is not there to ask for it.
        (home.path / "gpg-agent.conf").write_text(
            "pinentry-program /nonexistent/pinentry\n", encoding="utf-8"
        )
        run(
            *("gpg", "--homedir", str(home.path), "--batch", "--pinentry-mode", "loopback"),
            *("--passphrase", "secret", "--quick-gen-key", USER, "ed25519", "sign", "never"),
        )
        stop_agent(home.path)
    elif kind == "certify":
        home.gpg("--quick-gen-key", USER, "ed25519", "cert", "never")
    elif kind == "expired":
        home.gpg(
            "--faked-system-time",
            "20000101T000000!",
            "--quick-gen-key",
            USER,
            "ed25519",
            "sign",
            "1y",
        )
    elif kind == "stub":
        home.gpg("--quick-gen-key", USER, "ed25519", "cert", "never")
        home.gpg("--quick-add-key", home.fingerprints()[0], "ed25519", "sign", "never")
        grips = [
            line.split(":")[9]
            for line in home.gpg(
                "--with-colons", "--with-keygrip", "--list-secret-keys"
            ).stdout.splitlines()
            if line.startswith("grp:")
        ]
        (home.path / "private-keys-v1.d" / f"{grips[-1]}.key").unlink()
    else:
        home.gpg("--quick-gen-key", USER, "ed25519", "sign", "never")
    if kind == "revoked":
        revocation = next((home.path / "openpgp-revocs.d").glob("*.rev")).read_text()
        home.gpg("--import", input=revocation.replace(":-----BEGIN", "-----BEGIN"))
    if kind == "public":
        fingerprint = home.fingerprints()[0]
        public = home.gpg("--armor", "--export", fingerprint).stdout
        home.gpg("--yes", "--delete-secret-and-public-key", fingerprint)
        home.gpg("--import", input=public)
    return home.fingerprints(secret=kind != "public")


def without(folder, names):
    """A folder of links to every program on PATH but those names, first of each."""
    folder.mkdir(parents=True, exist_ok=True)
    for directory in os.environ["PATH"].split(os.pathsep):
        if not os.path.isdir(directory):
            continue
        for entry in sorted(os.listdir(directory)):
            link = folder / entry
            if entry not in names and not link.exists() and not link.is_symlink():
                link.symlink_to(os.path.join(directory, entry))


def shim(folder, tool):
    """tool first on PATH: it records that it ran in folder/ran, then runs the real one."""
    real = shutil.which(tool)
    script = folder / tool
    if script.is_symlink():
        script.unlink()
    script.write_text(
        f'#!/bin/sh\necho "{tool} $*" >>"{folder}/ran"\nexec "{real}" "$@"\n', encoding="utf-8"
    )
    script.chmod(0o755)


def refusal_case(fixture, work, kind, key, expected):
    if not shutil.which("gpg"):
        return "gpg is not installed"
    dest = work / "dir"
    if (fixture / "signed").is_dir():
        shutil.copytree(fixture / "signed", dest)
    tools = work / "path"
    with GpgHome() as home:
        fingerprints = make_keys(home, kind)
        if kind == "no_gpg":
            without(tools, {"gpg", "gpg2"})
            path = str(tools)
        else:
            tools.mkdir()
            path = f"{tools}{os.pathsep}{os.environ['PATH']}"
        for tool in ("cmake", "cpack"):
            shim(tools, tool)
        before = listing(work)
        env = environment(home=home.path)
        env["PATH"] = path
        release = harness.run(
            [fixture / "tree/tools/release", *RELEASE_OPTIONS, "--sign", key, dest],
            env=env,
            text=True,
        )
        after = listing(work)
        home_path = os.path.realpath(home.path)
    wanted = (
        "tools/release: "
        + expected.replace("@home@", home_path)
        .replace("@keys@", ", ".join(fingerprints))
        .replace("@key@", fingerprints[0] if fingerprints else "")
        + "\n"
    )
    failures = []
    if release.returncode != 1:
        failures.append(f"exit status {release.returncode}, not 1")
    if release.stderr != wanted:
        failures.append(f"standard error {release.stderr!r}, not {wanted!r}")
    if release.stdout:
        failures.append(f"standard output {release.stdout!r}")
    if (tools / "ran").exists():
        failures.append("a build started: " + (tools / "ran").read_text().replace("\n", "; "))
    if before != after:
        failures.append(
            "the files around it changed: "
            + ", ".join(sorted({entry[0] for entry in set(before) ^ set(after)}))
        )
    if failures:
        raise AssertionError("; ".join(failures))
    return None


def case(fixture, name, kind, key, expected):
    if not (fixture / "tree").is_dir():
        return "the set-up made no tree"
    work = fixture / name
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir()
    if kind == "fixture":
        why = signed_case(fixture, work, name)
    elif kind == "none":
        why = unsigned_case(fixture, work, expected)
    else:
        why = refusal_case(fixture, work, kind, key, expected)
    if why is None:
        shutil.rmtree(work, ignore_errors=True)
    return why


class ReleaseSign(harness.TestCase):
    def test_case(self):
        source, fixture = Path(sys.argv[1]).resolve(), Path(sys.argv[2]).resolve()
        if sys.argv[3] == "setup":
            why = setup(source, fixture)
        elif sys.argv[3] == "cleanup":
            why = cleanup(fixture)
        else:
            why = case(fixture, *sys.argv[3:7])
        if why:
            self.skipTest(why)


if __name__ == "__main__":
    harness.main()
