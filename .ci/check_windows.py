#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
"""Checks a release's Windows programs and installers, for continuous integration:

    .ci/check_windows.py DIR [--ca CA.pem]

With --ca, every program of each Windows archive and every installer carries an Authenticode
signature that osslsigncode verifies against the certificate authority CA.pem, and a changed
byte of what it signs fails it; without, none carries one. Then, for each
console_suite-<version>-<target>.msi of DIR, in one wine prefix of its own: msiexec installs
it, each program runs from its installed path and writes its expected.out (CR LF line ends) with
status 0 and nothing on standard error; an installer of the next version, made by
tools/make_msi.py from the release's archive, replaces it (one entry in the uninstall keys, of
the new version), this one is then refused as a downgrade, and an uninstall leaves nothing in
Program Files nor in the uninstall keys. Prints one line per check; a fault is one line on
standard error, status 1.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tools"))
import lists  # noqa: E402

WINE = "/usr/lib/wine/wine64"
SERVER = "/usr/lib/wine/wineserver"
UNINSTALL = [
    r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall",
    r"HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall",
]
FOLDERS = {"PE32": "Program Files (x86)", "PE32+": "Program Files"}
# msiexec's status where the installer refuses to run, a downgrade among the causes
# (ERROR_INSTALL_FAILURE, 1603), as wine's exit status holds it: its low eight bits.
REFUSED = 1603 & 0xFF


class Failed(Exception):
    pass


class Prefix:
    """A wine prefix of its own, made at once, with only what the programs' runs need."""

    def __init__(self, folder):
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": str(folder),
            "WINEPREFIX": str(folder / "prefix"),
            "WINEDEBUG": "-all",
            "WINEDLLOVERRIDES": "mscoree,mshtml=",
        }
        self.drive = folder / "prefix" / "drive_c"
        self.run("wineboot", "--init")
        # Then a server that stays until the end: otherwise each start of wine starts one anew.
        # It is started once wineboot's own has gone, since wineboot waits for its server to end.
        for flag in "-w", "-p":
            subprocess.run(
                [SERVER, flag],
                env=self.env,
                check=True,
                timeout=120,
                stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL,
            )

    def end(self):
        subprocess.run([SERVER, "-k"], env=self.env, timeout=60)

    def run(self, *command, check=True):
        # Into files, not pipes: the services a start of wine leaves running hold what they
        # were given, and a pipe would never end.
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            status = subprocess.run(
                [WINE, *command], env=self.env, stdout=out, stderr=err, timeout=300
            ).returncode
            out.seek(0)
            err.seek(0)
            done = subprocess.CompletedProcess(command, status, out.read(), err.read())
        if check and done.returncode != 0:
            raise Failed(f"wine {' '.join(command)}: status {done.returncode}")
        return done

    def products(self):
        """The display names of console_suite in both views of the uninstall keys."""
        names = []
        for key in UNINSTALL:
            out = self.run("reg", "query", key, "/s", check=False).stdout.decode("utf-8", "replace")
            names += re.findall(r"DisplayName\s+REG_SZ\s+(console_suite[^\r\n]*)", out)
        return names


def windows(path):
    return "Z:" + str(path).replace("/", "\\")


def next_version(archive, version, work):
    """The archive again as the next patch version, and that version."""
    parts = version.split(".")
    newer = ".".join(parts[:-1] + [str(int(parts[-1]) + 1)])
    out = work / archive.name.replace(f"-{version}-", f"-{newer}-", 1)
    with zipfile.ZipFile(archive) as old, zipfile.ZipFile(out, "w") as new:
        for info in old.infolist():
            data = old.read(info)
            info.filename = info.filename.replace(f"-{version}-", f"-{newer}-", 1)
            new.writestr(info, data)
    return out, newer


def check(msi, formats, prefix, work):
    match = re.fullmatch(r"console_suite-([0-9.]+)-(.+)\.msi", msi.name)
    if not match or match[2] not in formats:
        raise Failed(f"{msi}: not the installer of a Windows target of the list")
    version, target = match[1], match[2]
    fmt = formats[target]
    installed = prefix.drive / FOLDERS[fmt] / "console_suite"
    prefix.run("msiexec", "/i", windows(msi), "/qn")
    programs = sorted(p.name for p in (ROOT / "programs").iterdir() if p.is_dir())
    for program in programs:
        exe = installed / "bin" / f"{program}.exe"
        if not exe.is_file():
            raise Failed(f"{msi.name}: installs no {exe.relative_to(prefix.drive)}")
        done = prefix.run(windows(exe), check=False)
        expected = (ROOT / "programs" / program / "expected.out").read_bytes()
        expected = expected.replace(b"\n", b"\r\n")
        if (done.returncode, done.stdout, done.stderr) != (0, expected, b""):
            raise Failed(
                f"{msi.name}: {program}.exe wrote {done.stdout!r} and {done.stderr!r},"
                f" status {done.returncode}; expected {expected!r}, status 0"
            )
    if prefix.products() != [f"console_suite {version} ({target})"]:
        raise Failed(f"{msi.name}: the uninstall keys name {prefix.products()}")
    archive = msi.with_suffix(".zip")
    newer_zip, newer = next_version(archive, version, work)
    newer_msi = work / f"console_suite-{newer}-{target}.msi"
    subprocess.run(
        [
            sys.executable,
            str(ROOT / "tools" / "make_msi.py"),
            str(newer_zip),
            str(newer_msi),
            "--format",
            fmt,
            "--version",
            newer,
            "--epoch",
            "315532800",
        ],
        check=True,
        timeout=120,
    )
    prefix.run("msiexec", "/i", windows(newer_msi), "/qn")
    if prefix.products() != [f"console_suite {newer} ({target})"]:
        raise Failed(
            f"{newer_msi.name} over {msi.name}: the uninstall keys name " f"{prefix.products()}"
        )
    status = prefix.run("msiexec", "/i", windows(msi), "/qn", check=False).returncode
    if status != REFUSED or prefix.products() != [f"console_suite {newer} ({target})"]:
        raise Failed(
            f"{msi.name} over {newer_msi.name}: msiexec status {status}, and the"
            f" uninstall keys name {prefix.products()}: not refused as a downgrade"
        )
    prefix.run("msiexec", "/x", windows(newer_msi), "/qn")
    left = sorted(str(p.relative_to(prefix.drive)) for p in installed.parent.glob("console_suite*"))
    if left or prefix.products():
        raise Failed(f"{msi.name}: an uninstall leaves {left + prefix.products()}")
    print(
        f"{msi}: installs, runs {len(programs)} programs, is upgraded to {newer}, refused as a"
        " downgrade, and uninstalls clean"
    )


def osslsigncode(*arguments):
    done = subprocess.run(["osslsigncode", *arguments], capture_output=True, timeout=60)
    return done.returncode == 0


def signed(name, data, ca, work):
    """Whether the bytes carry a signature (ca None), or one osslsigncode verifies against ca."""
    path = work / ("signed" + name.suffix)
    path.write_bytes(data)
    if ca is None:
        (work / "signature").unlink(missing_ok=True)
        return osslsigncode("extract-signature", "-in", str(path), "-out", str(work / "signature"))
    return osslsigncode("verify", "-CAfile", str(ca), "-in", str(path))


def changed(data, marker):
    """The bytes with one changed inside what the signature covers: past a marker of the code
    (the DOS stub's text of a program, the cabinet of an installer)."""
    at = data.find(marker)
    if at < 0:
        raise Failed(f"no {marker!r} to change a byte after")
    at += len(marker) + 16
    return data[:at] + bytes([data[at] ^ 1]) + data[at + 1 :]


def check_signatures(release, ca, work):
    files = []
    for archive in sorted(release.glob("*.zip")):
        with zipfile.ZipFile(archive) as z:
            files += [
                (Path(archive.name, i.filename), z.read(i), b"This program")
                for i in z.infolist()
                if i.filename.endswith(".exe")
            ]
    files += [(Path(msi.name), msi.read_bytes(), b"MSCF") for msi in sorted(release.glob("*.msi"))]
    for name, data, marker in files:
        if ca is None:
            if signed(name, data, None, work):
                raise Failed(f"{name}: signed in a release made without --sign-windows")
            continue
        if not signed(name, data, ca, work):
            raise Failed(f"{name}: its Authenticode signature does not verify against {ca}")
        if signed(name, changed(data, marker), ca, work):
            raise Failed(f"{name}: its signature verifies with a byte changed")
    if ca:
        print(
            f"{release}: every Windows program and installer ({len(files)}) verifies against"
            f" {ca.name}, and fails with a byte changed"
        )


def main(argv):
    ca = None
    if len(argv) == 4 and argv[2] == "--ca":
        ca = Path(argv[3]).resolve()
        argv = argv[:2]
    if len(argv) != 2 or not Path(argv[1]).is_dir():
        raise Failed("usage: .ci/check_windows.py DIR [--ca CA.pem]")
    formats = {
        row["target"]: row["format"]
        for row in lists.rows("targets")
        if row["format"].startswith("PE")
    }
    msis = sorted(Path(argv[1]).glob("*.msi"))
    if len(msis) != len(formats):
        raise Failed(f"{argv[1]}: {len(msis)} installers, not one for each of {sorted(formats)}")
    work = Path(tempfile.mkdtemp(prefix="check_windows."))
    try:
        check_signatures(Path(argv[1]), ca, work)
        # One prefix for all: each installer leaves it as it found it, which is checked.
        prefix = Prefix(work)
        try:
            for msi in msis:
                check(msi.resolve(), formats, prefix, work)
        finally:
            prefix.end()
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    try:
        main(sys.argv)
    except (Failed, lists.ListError, subprocess.SubprocessError, OSError) as error:
        sys.exit(f".ci/check_windows.py: {error}")
