#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
"""Makes the Windows installer of a target from its release archive:

    tools/make_msi.py ARCHIVE.zip OUT.msi --format PE32|PE32+ --version VERSION --epoch SECONDS
                      [--sign CERT KEY]

The installer holds exactly the archive's files, under Program Files\\console_suite (Program
Files (x86) for PE32), made by wixl from cmake/msi/console_suite.wxs.in. The same archive, version
and time give the same bytes: every identifier is derived from the target, the version and the
paths, and the installer's own times are the release's. With --sign, osslsigncode signs it with
Authenticode (SHA-256) by the PEM certificate and its key, at that time too.
"""
import argparse
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import time
import uuid
import zipfile
from pathlib import Path
from xml.sax.saxutils import quoteattr

# Our own namespace for the installer's identifiers, made once: the upgrade code, derived from the
# target alone, must never change, so that each version replaces the one before.
NAMESPACE = uuid.UUID("5e0c9a7e-2f4d-4c1b-9a8e-3d6f1b2c7a90")
PLATFORMS = {
    "PE32": ("x86", "ProgramFilesFolder", "Intel;1033"),
    "PE32+": ("x64", "ProgramFiles64Folder", "x64;1033"),
}
TEMPLATE = Path(__file__).resolve().parent.parent / "cmake" / "msi" / "console_suite.wxs.in"


class Refused(Exception):
    pass


def guid(*parts):
    return "{%s}" % str(uuid.uuid5(NAMESPACE, "\0".join(parts))).upper()


def ident(kind, path):
    return "%s_%s" % (kind, hashlib.sha256(path.encode()).hexdigest()[:32])


def members(archive):
    """The archive's files as (path below its top folder, bytes), and the top folder's name."""
    try:
        with zipfile.ZipFile(archive) as z:
            infos = [i for i in z.infolist() if not i.is_dir()]
            tops = {i.filename.split("/", 1)[0] for i in infos}
            if len(tops) != 1 or any("/" not in i.filename for i in infos):
                raise Refused(f"{archive} is not one folder")
            top = tops.pop()
            files = [(i.filename.split("/", 1)[1], z.read(i)) for i in infos]
    except (OSError, zipfile.BadZipFile, RuntimeError, NotImplementedError) as error:
        raise Refused(f"{archive}: {error}")
    for path, _ in files:
        if path.startswith("/") or ".." in path.split("/") or "\\" in path:
            raise Refused(f"{archive}: unsafe member {path}")
    return top, sorted(files)


def source(files, target, indent=10):
    """The <Directory>/<Component> tree of the files, and the feature's component references."""
    tree = {}
    for path, _ in files:
        node = tree
        *folders, name = path.split("/")
        for folder in folders:
            node = node.setdefault(folder + "/", {})
        node[name] = path
    references = []

    def component(pad, key, body):
        references.append(f"{' ' * 6}<ComponentRef Id={quoteattr(ident('c', key))}/>")
        return [
            f"{pad}<Component Id={quoteattr(ident('c', key))}"
            f" Guid={quoteattr(guid('component', target, key))}>",
            f"{pad}  {body}",
            f"{pad}</Component>",
        ]

    def walk(node, prefix, depth):
        lines = []
        pad = " " * (indent + 2 * depth)
        if all(key.endswith("/") for key in node):
            # Windows Installer removes on uninstall the folders of its components alone: a
            # folder that holds only folders gets a component of its own, or it would stay.
            lines += component(
                pad,
                prefix,
                f'<CreateFolder/><RemoveFolder Id={quoteattr(ident("r", prefix))}'
                ' On="uninstall"/>',
            )
        for key in sorted(node):
            if key.endswith("/"):
                folder = prefix + key
                lines.append(
                    f"{pad}<Directory Id={quoteattr(ident('d', folder))}"
                    f" Name={quoteattr(key[:-1])}>"
                )
                lines += walk(node[key], folder, depth + 1)
                lines.append(f"{pad}</Directory>")
            else:
                path = node[key]
                lines += component(
                    pad,
                    path,
                    f"<File Id={quoteattr(ident('f', path))} Name={quoteattr(key)}"
                    f" Source={quoteattr('files/' + path)} KeyPath=\"yes\"/>",
                )
        return lines

    return "\n".join(walk(tree, "", 0)), "\n".join(references)


def make(archive, out, platform, version, epoch, sign=None):
    top, files = members(archive)
    prefix = "console_suite-" + version + "-"
    if not top.startswith(prefix):
        raise Refused(f"{archive} is not of console_suite {version}")
    target = top[len(prefix) :]
    arch, folder, template = PLATFORMS[platform]
    digest = hashlib.sha256(Path(archive).read_bytes()).hexdigest()
    package_code = guid("package", target, version, digest)
    with tempfile.TemporaryDirectory() as work:
        for path, data in files:
            file = Path(work, "files", path)
            file.parent.mkdir(parents=True, exist_ok=True)
            file.write_bytes(data)
            os.utime(file, (epoch, epoch))
        tree, references = source(files, target)
        values = {
            "PRODUCT_CODE": guid("product", target, version),
            "UPGRADE_CODE": guid("upgrade", target),
            "VERSION": version,
            "TARGET": target,
            "DESCRIPTION": f"console_suite {version} for {target}",
            "PROGRAM_FILES": folder,
            "FILES": tree,
            "COMPONENTS": references,
        }
        text = TEMPLATE.read_text()
        for name, value in values.items():
            text = text.replace(f"@{name}@", value)
        Path(work, "console_suite.wxs").write_text(text)
        # wixl stamps the installer with the time it runs, and makes a new package code each
        # time: it runs at the release's time, frozen by faketime (it has no setting for it),
        # and msibuild sets the package code after.
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TZ": "UTC", "LC_ALL": "C"}
        frozen = ["faketime", time.strftime("%Y-%m-%d %H:%M:%S", time.gmtime(epoch))]
        steps = [
            frozen + ["wixl", "-a", arch, "-o", "out.msi", "console_suite.wxs"],
            frozen
            + [
                "msibuild",
                "out.msi",
                "-s",
                "console_suite",
                "the console_suite developers",
                template,
                package_code,
            ],
        ]
        if sign:
            steps.append(
                [
                    "osslsigncode",
                    "sign",
                    "-certs",
                    sign[0],
                    "-key",
                    sign[1],
                    "-h",
                    "sha256",
                    "-time",
                    str(epoch),
                    "-in",
                    "out.msi",
                    "-out",
                    "signed.msi",
                ]
            )
        for step in steps:
            done = subprocess.run(step, cwd=work, env=env, capture_output=True, text=True)
            if done.returncode != 0:
                message = (done.stderr or done.stdout).strip().splitlines() or ["no message"]
                tool = step[2] if step[0] == "faketime" else step[0]
                raise Refused(f"{tool} failed: {message[-1]}")
        shutil.copyfile(Path(work, "signed.msi" if sign else "out.msi"), out)


def main():
    parser = argparse.ArgumentParser(prog="tools/make_msi.py", description=__doc__.split("\n")[0])
    parser.add_argument("archive")
    parser.add_argument("out")
    parser.add_argument("--format", required=True, choices=sorted(PLATFORMS))
    parser.add_argument("--version", required=True)
    parser.add_argument("--epoch", required=True, type=int)
    parser.add_argument("--sign", nargs=2, metavar=("CERT", "KEY"))
    args = parser.parse_args()
    if os.path.lexists(args.out):
        raise Refused(f"{args.out} is in the way")
    sign = [os.path.abspath(file) for file in args.sign] if args.sign else None
    make(args.archive, args.out, args.format, args.version, args.epoch, sign)


if __name__ == "__main__":
    try:
        main()
    except Refused as error:
        sys.exit(f"tools/make_msi.py: {error}")
