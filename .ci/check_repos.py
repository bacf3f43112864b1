#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
"""The release's package repositories, used as a user uses them, by the real clients:

    .ci/check_repos.py RELEASE KEY.asc GNUPGHOME APT_ROOT

apt in an overlay of the minimal Debian root APT_ROOT (.ci/fresh_roots --root), with signed-by
KEY.asc; dnf --installroot with gpgcheck and repo_gpgcheck; zypper --root with its gpg checks.
Each client refuses the repository with a byte of its signed index changed, installs the package
from the release's repository and runs every program (its expected.out, nothing on standard
error, status 0), upgrades it from a copy of the repository that serves a second version too,
and removes it, which must leave the root as it found it. The second version is the release's
package with a higher version (dpkg-deb; rpmbuild of its files, signed by rpmsign), added by
tools/make_repos.py, signed by the key of GNUPGHOME, the release's. Every package of the release
must be in its repository's index, whatever its architecture; only this host's are installed.
As root (mounts and chroot)."""

import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests"))
import harness  # noqa: E402

SOURCE = Path(__file__).resolve().parent.parent
LIMIT = 300
PROGRAMS = sorted(p.name for p in (SOURCE / "programs").iterdir() if (p / "expected.out").is_file())
# What a package manager keeps of its own: its database, caches and logs, not the package's.
STATE = ("var/cache", "var/lib", "var/log", "run", "tmp", "var/tmp", "etc/dnf", "proc")
HOST_PATH = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"
CLEAN = {"PATH": HOST_PATH, "LC_ALL": "C", "TZ": "UTC", "HOME": "/nonexistent"}

if len(sys.argv) != 5 and sys.argv[1:2] != ["--in-namespace"]:
    print("usage: .ci/check_repos.py RELEASE KEY.asc GNUPGHOME APT_ROOT", file=sys.stderr)
    sys.exit(1)


def run(command, **options):
    """A command under the time limit, with CI's clean environment unless given one."""
    options.setdefault("env", CLEAN)
    options.setdefault("timeout", LIMIT)
    return harness.run(command, **options)


def change_a_byte(path):
    """One byte of the signed text changed that only the signature covers: its date or
    revision, which no client checks otherwise."""
    data = bytearray(path.read_bytes())
    match = re.search(rb"(?:\nDate: |<revision>)[0-9A-Za-z]", data)
    data[match.end() - 1] ^= 1
    path.write_bytes(bytes(data))


def listing(root):
    """Every path in root but the package managers' own state."""
    found = set()
    for folder, folders, files in os.walk(root):
        relative = os.path.relpath(folder, root)
        folders[:] = [
            f for f in folders if os.path.normpath(os.path.join(relative, f)) not in STATE
        ]
        for name in folders + files:
            found.add(os.path.normpath(os.path.join(relative, name)))
    return found


class Setting:
    """What every client's case shares: the release, the key, the second version's repository."""

    def __init__(self, release, key, gnupg, scratch):
        self.release, self.key, self.gnupg, self.scratch = release, key, gnupg, scratch
        self.fingerprint = (
            run(
                ["gpg", "--homedir", gnupg, "--batch", "--with-colons", "--list-secret-keys"],
                check=True,
                text=True,
            )
            .stdout.split("\nfpr:")[1]
            .split(":")[8]
        )
        self.debs = sorted(release.glob("*.deb"))
        self.rpms = sorted(p for p in release.glob("*.rpm") if not p.name.endswith(".src.rpm"))
        self.version = run(
            ["dpkg-deb", "--field", self.debs[0], "Version"], check=True, text=True
        ).stdout.strip()
        self.second = scratch / "second"

    def gpg(self):
        return [
            "gpg",
            "--homedir",
            str(self.gnupg),
            "--no-options",
            "--batch",
            "--quiet",
            "--digest-algo",
            "SHA512",
            "--local-user",
            f"{self.fingerprint}!",
        ]

    def host_package(self, packages, pattern):
        """The package whose name matches pattern; a release without one is refused."""
        found = [p for p in packages if p.match(pattern)]
        if not found:
            print(f"{self.release} has no {pattern}, this machine's package", file=sys.stderr)
            sys.exit(1)
        return found[0]

    def make_second(self):
        """The second version's repository: the release's packages and the host's two made
        again with a higher version, by tools/make_repos.py."""
        work = self.scratch / "build"
        work.mkdir()
        # The clients run here: the packages of this machine's own architecture.
        arch = run(["dpkg", "--print-architecture"], check=True, text=True).stdout.strip()
        rpm_arch = run(["rpm", "--eval", "%{_arch}"], check=True, text=True).stdout.strip()
        deb = self.host_package(self.debs, f"console-suite_{self.version}_{arch}.deb")
        tree = work / "deb"
        run(["dpkg-deb", "-R", deb, tree], check=True)
        control = tree / "DEBIAN/control"
        text = control.read_text(encoding="utf-8")
        control.write_text(
            text.replace(f"\nVersion: {self.version}\n", f"\nVersion: {self.version}+2\n"),
            encoding="utf-8",
        )
        new_deb = work / f"console-suite_{self.version}+2_{arch}.deb"
        run(["dpkg-deb", "--root-owner-group", "-b", tree, new_deb], check=True)
        rpm = self.host_package(self.rpms, f"console_suite-*.{rpm_arch}.rpm")
        new_rpm = self.second_rpm(work, rpm)
        self.folders = self.folders_rpm(work, rpm)
        self.second.mkdir()
        run(
            [
                SOURCE / "tools/make_repos.py",
                self.second,
                # Later than the release's: a client takes no index older than the one it has.
                str(int(time.time())),
                *self.debs,
                new_deb,
                *self.rpms,
                new_rpm,
                "--",
                *self.gpg(),
            ],
            check=True,
            env={**CLEAN, "GNUPGHOME": str(self.gnupg)},
        )

    def rpmbuild(self, work, name, lines):
        """The package name of the spec's lines, built by rpmbuild in work."""
        spec = work / f"{name}.spec"
        spec.write_text("\n".join(lines) + "\n", encoding="utf-8")
        home = work / "home"
        home.mkdir(exist_ok=True)
        run(
            ["rpmbuild", "-bb", "--define", f"_topdir {work}/top", spec],
            check=True,
            env={**CLEAN, "HOME": str(home)},
        )
        return next((work / "top/RPMS").glob(f"*/{name}-[0-9]*.rpm"))

    def folders_rpm(self, work, rpm):
        """A package of the folders rpm's files lie in and it does not own, as every
        distribution's filesystem package owns them."""
        owned = run(
            ["rpm", "-qp", "--nosignature", "--qf", "[%{FILENAMES}\n]", rpm], check=True, text=True
        ).stdout.splitlines()
        # And /etc, which every root has: dnf makes its folder there.
        folders = sorted({os.path.dirname(p) for p in owned} - set(owned) | {"/etc"})
        return self.rpmbuild(
            work,
            "folders",
            ["Name: folders", "Version: 1", "Release: 1", "Summary: folders", "License: MIT"]
            + ["BuildArch: noarch", "%description", "The folders of a distribution."]
            + ["%install", *(f"mkdir -p %{{buildroot}}{f}" for f in folders), "%files"]
            + [f"%dir {f}" for f in folders],
        )

    def second_rpm(self, work, rpm):
        """rpm's files and tags, with Release 2, built by rpmbuild and signed by rpmsign."""
        payload = work / "payload"
        payload.mkdir()
        cpio = subprocess.run(["rpm2cpio", rpm], capture_output=True, timeout=LIMIT, check=True)
        run(["cpio", "-idm", "--quiet", "-D", payload], input=cpio.stdout, check=True)
        # The vendor too: zypper keeps a package with its vendor.
        query = "%{NAME}\n%{VERSION}\n%{LICENSE}\n%{SUMMARY}\n%{VENDOR}\n"
        name, version, licence, summary, vendor = run(
            ["rpm", "-qp", "--nosignature", "--qf", query, rpm], check=True, text=True
        ).stdout.splitlines()
        files = run(
            ["rpm", "-qp", "--nosignature", "--qf", "[%{FILEMODES:perms} %{FILENAMES}\n]", rpm],
            check=True,
            text=True,
        ).stdout.splitlines()
        listed = [
            ("%dir " if m.startswith("d") else "") + p for m, p in (f.split(" ", 1) for f in files)
        ]
        built = self.rpmbuild(
            work,
            name,
            [
                "%global __os_install_post %{nil}",
                "%global debug_package %{nil}",
                "%define _build_id_links none",
                f"Name: {name}",
                f"Version: {version}",
                "Release: 2",
                f"Summary: {summary}",
                f"License: {licence}",
                f"Vendor: {vendor}",
                "AutoReqProv: no",
                "%description",
                "The release's package, a version later.",
                "%install",
                f"cp -a {payload}/. %{{buildroot}}/",
                "%files",
                *listed,
            ],
        )
        run(
            [
                "rpmsign",
                "--addsign",
                "--define",
                f"__gpg {shutil.which('gpg')}",
                "--define",
                f"_gpg_path {self.gnupg}",
                "--define",
                f"_gpg_name {self.fingerprint}!",
                built,
            ],
            check=True,
            env={**CLEAN, "HOME": str(work / "home")},
        )
        return built


class Client:
    """A package manager's steps in a root of its own; the subclasses name the commands."""

    name = ""

    def __init__(self, setting, root):
        self.setting, self.root = setting, root

    def prepare(self):
        """What the root needs before the package manager runs."""

    def check_programs(self, case):
        for program in PROGRAMS:
            expected = (SOURCE / "programs" / program / "expected.out").read_text(encoding="utf-8")
            done = self.program(program)
            case.assertRan(done, status=0, stdout=expected, stderr="")

    def table(self, case):
        """The steps, in order, each a subtest."""
        self.prepare()
        served = self.setting.release / self.folder
        tampered = self.setting.scratch / f"{self.name}-tampered"
        shutil.copytree(served, tampered)
        change_a_byte(tampered / self.signed)
        with case.subTest(f"{self.name}: a byte of {self.signed} changed, refused"):
            case.assertTrue(self.refused(tampered), "the changed index was taken")
        before = listing(self.root)
        for step, folder, version in [
            ("install", served, self.setting.version),
            ("upgrade", self.setting.second / self.folder, self.setting.version + "+2"),
        ]:
            with case.subTest(f"{self.name}: {step}, then every program"):
                case.assertRan(getattr(self, step)(folder))
                case.assertEqual(self.installed(), version)
                self.check_programs(case)
        with case.subTest(f"{self.name}: remove, leaving nothing"):
            case.assertRan(self.remove())
            case.assertEqual(sorted(listing(self.root) ^ before), [], "what is not as it was")


class Apt(Client):
    name, folder, signed = "apt", "apt", "dists/stable/InRelease"

    def chroot(self, *command):
        return run(
            ["chroot", self.root, "env", "-i", f"PATH={HOST_PATH}", "LANG=C.UTF-8"]
            + ["DEBIAN_FRONTEND=noninteractive", *command]
        )

    def apt_get(self, *command):
        # No pseudo-terminal for dpkg's log: the root has no /dev/pts.
        return self.chroot("apt-get", "-q", "-o", "Dpkg::Use-Pty=0", *command)

    def serve(self, folder):
        target = self.root / "srv/apt"
        if target.exists():
            shutil.rmtree(target)
        shutil.copytree(folder, target)
        sources = self.root / "etc/apt/sources.list.d/console_suite.sources"
        sources.write_text(
            "Types: deb\nURIs: file:/srv/apt\nSuites: stable\nComponents: main\n"
            "Signed-By: /etc/apt/keyrings/console_suite.asc\n",
            encoding="utf-8",
        )
        return self.apt_get("update")

    def refused(self, tampered):
        # Only the release's repository: not the root's archive, which this host may not reach.
        (self.root / "etc/apt/sources.list").unlink(missing_ok=True)
        (self.root / "etc/apt/keyrings").mkdir(parents=True, exist_ok=True)
        shutil.copyfile(self.setting.key, self.root / "etc/apt/keyrings/console_suite.asc")
        done = self.serve(tampered)
        # apt fails, and keeps no index of it: nothing to install.
        shown = self.chroot("apt-cache", "show", "console-suite")
        self.unserve()
        return done.returncode != 0 and shown.returncode != 0

    def unserve(self):
        (self.root / "etc/apt/sources.list.d/console_suite.sources").unlink()
        shutil.rmtree(self.root / "srv/apt")

    def install(self, folder):
        done = self.serve(folder)
        return done if done.returncode else self.apt_get("install", "-y", "console-suite")

    def upgrade(self, folder):
        done = self.serve(folder)
        return done if done.returncode else self.apt_get("upgrade", "-y")

    def remove(self):
        done = self.apt_get("purge", "-y", "console-suite")
        self.unserve()
        self.apt_get("update")
        return done

    def installed(self):
        return self.chroot("dpkg-query", "-W", "-f", "${Version}", "console-suite").stdout.decode()

    def program(self, program):
        return run(
            ["chroot", self.root, "env", "-i", f"PATH={HOST_PATH}", f"/usr/bin/{program}"],
            text=True,
        )


class Rpm(Client):
    folder, signed = "rpm", "repodata/repomd.xml"

    def prepare(self):
        # A root as a distribution's is, never empty: the package the folders are in, which
        # zypper needs too (its rpmdb2solv fails on a database that holds no package).
        run(["rpm", "--root", self.root, "--initdb"], check=True)
        run(
            ["rpm", "--root", self.root, "-i", "--nosignature", "--force-debian"]
            + [self.setting.folders],
            check=True,
        )

    def program(self, program):
        return run([self.root / "usr/bin" / program], text=True)

    def installed(self):
        done = run(
            ["rpm", "--root", self.root, "-q", "--qf", "%{VERSION}-%{RELEASE}", "console_suite"]
        )
        version, release = done.stdout.decode().rsplit("-", 1)
        return version + ("+2" if release == "2" else "")


class Dnf(Rpm):
    name = "dnf"

    def dnf(self, folder, *command):
        config = self.root.parent / f"{self.name}.conf"
        config.write_text(
            "[main]\nreposdir=\ngpgcheck=1\nrepo_gpgcheck=1\ninstall_weak_deps=0\n"
            f"cachedir={self.root}/var/cache/dnf\n\n"
            f"[console_suite]\nname=console_suite\nbaseurl=file://{folder}\n"
            f"gpgcheck=1\nrepo_gpgcheck=1\ngpgkey=file://{self.setting.key}\n",
            encoding="utf-8",
        )
        return run(
            ["dnf", "-y", "--config", config, "--installroot", self.root, "--releasever", "1"]
            + ["--noplugins", "--setopt=reposdir=", "--setopt=varsdir=", "--refresh", *command]
        )

    def refused(self, tampered):
        return self.dnf(tampered, "makecache").returncode != 0

    def install(self, folder):
        return self.dnf(folder, "install", "console_suite")

    def upgrade(self, folder):
        return self.dnf(folder, "upgrade", "console_suite")

    def remove(self):
        return self.dnf(self.setting.release / "rpm", "remove", "console_suite")


class Zypper(Rpm):
    name = "zypper"

    def zypper(self, *command):
        config = self.root.parent / "zypp.conf"
        config.write_text("[main]\n", encoding="utf-8")
        return run(
            ["zypper", "--non-interactive", "--config", config, "--root", self.root]
            + ["--reposd-dir", f"{self.root}/etc/zypp/repos.d", "--cache-dir"]
            + [f"{self.root}/var/cache/zypp", *command],
            env={**CLEAN, "ZYPP_CONF": str(config), "ZYPP_LOGFILE": f"{self.root}.log"},
        )

    def serve(self, folder):
        self.zypper("removerepo", "console_suite")
        done = self.zypper("addrepo", "--gpgcheck", f"file://{folder}", "console_suite")
        return done if done.returncode else self.zypper("refresh", "--force")

    def refused(self, tampered):
        # zypper trusts the keys of its root's rpm database, the release's alone.
        run(["rpm", "--root", self.root, "--initdb"], check=True)
        run(["rpm", "--root", self.root, "--import", self.setting.key], check=True)
        refused = self.serve(tampered).returncode != 0
        self.zypper("removerepo", "console_suite")
        return refused

    def install(self, folder):
        done = self.serve(folder)
        return done if done.returncode else self.zypper("install", "console_suite")

    def upgrade(self, folder):
        done = self.serve(folder)
        return done if done.returncode else self.zypper("update", "console_suite")

    def remove(self):
        done = self.zypper("remove", "console_suite")
        self.zypper("removerepo", "console_suite")
        return done


def index_names(setting):
    """The packages each repository's index serves, by file name: apt's Packages of every
    architecture, and the RPM repository's primary.xml."""
    apt, rpm = set(), set()
    for packages in (setting.release / "apt/dists/stable/main").glob("binary-*/Packages"):
        text = packages.read_text(encoding="utf-8")
        apt |= {
            line.rsplit("/", 1)[1] for line in text.splitlines() if line.startswith("Filename: ")
        }
    primary = next((setting.release / "rpm/repodata").glob("*-primary.xml.gz"))
    rpm = set(
        re.findall(r'<location href="([^"]+)"', gzip.decompress(primary.read_bytes()).decode())
    )
    return apt, rpm


class Repositories(harness.TestCase):
    def test_index(self):
        apt, rpm = index_names(SETTING)
        with self.subTest("every Debian package in apt's index"):
            self.assertEqual(apt, {p.name for p in SETTING.debs})
        with self.subTest("every binary RPM package in the RPM repository's index"):
            self.assertEqual(rpm, {p.name for p in SETTING.rpms})

    def test_apt(self):
        Apt(SETTING, APT_ROOT).table(self)

    def test_dnf(self):
        self.client(Dnf)

    def test_zypper(self):
        self.client(Zypper)

    def client(self, kind):
        if not shutil.which(kind.name):
            self.skipTest(f"{kind.name} is not installed")
        root = SETTING.scratch / f"{kind.name}-root"
        root.mkdir()
        kind(SETTING, root).table(self)


def in_namespace(release, key, gnupg, apt_root):
    """The checks, in a mount namespace of their own, whose mounts end with it."""
    global SETTING, APT_ROOT
    scratch = Path(tempfile.mkdtemp(prefix="console_suite-repos."))
    # Debian's rpm keeps its database in ~/.rpmdb: in the roots, where RPM distributions keep it.
    (scratch / "home").mkdir()
    (scratch / "home/.rpmmacros").write_text("%_dbpath /var/lib/rpm\n", encoding="utf-8")
    CLEAN["HOME"] = str(scratch / "home")
    try:
        SETTING = Setting(Path(release).resolve(), Path(key).resolve(), Path(gnupg), scratch)
        SETTING.make_second()
        APT_ROOT = scratch / "apt-root"
        for folder in ("apt-root", "upper", "overlay"):
            (scratch / folder).mkdir()
        options = f"lowerdir={apt_root},upperdir={scratch}/upper,workdir={scratch}/overlay"
        run(["mount", "-t", "overlay", "overlay", "-o", options, APT_ROOT], check=True)
        run(["mount", "-t", "proc", "proc", APT_ROOT / "proc"], check=True)
        run(["mount", "-t", "tmpfs", "-o", "nosuid,mode=755", "dev", APT_ROOT / "dev"], check=True)
        for name, major, minor in (("null", 1, 3), ("zero", 1, 5), ("urandom", 1, 9)):
            run(["mknod", "-m", "666", APT_ROOT / "dev" / name, "c", str(major), str(minor)])
        harness.main()
    finally:
        if os.path.ismount(scratch / "apt-root"):
            subprocess.run(["umount", "-R", str(scratch / "apt-root")], check=False, timeout=LIMIT)
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    if sys.argv[1] == "--in-namespace":
        arguments = sys.argv[2:]
        sys.argv[1:] = []
        in_namespace(*arguments)
    else:
        done = subprocess.run(
            ["unshare", "--mount", "--propagation", "private", "--fork", "--", sys.executable]
            + [__file__, "--in-namespace", *sys.argv[1:]],
            timeout=3 * 1800,
            check=False,
        )
        sys.exit(done.returncode)
