#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
"""Picks the key that signs a release, from gpg's listing of the secret keys KEY matches, and
prints its fingerprint and the time its signatures carry, "FINGERPRINT SECONDS":

    gpg --with-colons --fixed-list-mode --list-secret-keys -- KEY |
      tools/signing_key.py KEY SOURCE_DATE_EPOCH NOW GNUPGHOME

The time is SOURCE_DATE_EPOCH, or the signing key's creation where that is later: a signature
older than its key does not verify. The key is the one gpg itself would take for a signature
(the newest subkey that may sign, else the primary key; "FINGERPRINT!" names one exactly), where
it holds its secret part and is neither revoked nor expired, at NOW or at that time. KEY matching
no secret key, several of them, or none that can sign is refused in one line.
"""

import re
import sys
import time

USAGE = "usage: tools/signing_key.py KEY SOURCE_DATE_EPOCH NOW GNUPGHOME"


def say(message):
    """A fault in one line: control characters, a line feed among them, as \\xNN."""
    text = re.sub(r"[\x00-\x1f\x7f]", lambda match: f"\\x{ord(match.group()):02x}", message)
    sys.stderr.write(f"tools/signing_key.py: {text}\n")


def keys(listing):
    """Each secret key of the listing: a list of its primary key and subkeys, each a dict."""
    found = []
    for line in listing.splitlines():
        fields = line.split(":")
        if fields[0] in ("sec", "ssb") and len(fields) >= 15:
            part = {
                "primary": fields[0] == "sec",
                "validity": fields[1],
                "created": int(fields[5] or 0),
                "expires": int(fields[6] or 0),
                "usage": fields[11],
                "secret": fields[14],
                "fingerprint": "",
            }
            if part["primary"]:
                found.append([])
            if found:
                found[-1].append(part)
        elif fields[0] == "fpr" and found and len(fields) > 9 and not found[-1][-1]["fingerprint"]:
            found[-1][-1]["fingerprint"] = fields[9]
    return found


def day(seconds):
    return time.strftime("%Y-%m-%d %H:%M:%S UTC", time.gmtime(seconds))


def why_not(part, primary, epoch, now):
    """Why that part of a key cannot sign a release, or None where it can."""
    when = max(epoch, part["created"])
    if "s" not in part["usage"]:
        return "it may not sign"
    for piece, name in ((primary, "the key"), (part, "its signing key")):
        if piece["validity"] == "r":
            return f"{name} is revoked"
        if piece["validity"] in ("d", "i") or "D" in piece["usage"]:
            return f"{name} is disabled or invalid"
        if piece["expires"] and piece["expires"] <= now:
            return f"{name} expired at {day(piece['expires'])}"
        if piece["expires"] and piece["expires"] <= when:
            return (
                f"{name} expires at {day(piece['expires'])}, before the signatures' time "
                f"{day(when)}"
            )
    # gpg's listing: "+" the secret part is here, a serial number where it is on a card, "#"
    # or nothing where it is not.
    if part["secret"] in ("", "#"):
        return "the secret part of its signing key is not in the gpg home"
    return None


def pick(key, found, epoch, now):
    """(fingerprint, time) of the part of the one key found that signs, or raises ValueError."""
    parts = found[0]
    primary = parts[0]
    exact = key[:-1].upper() if key.endswith("!") else None
    if exact:
        parts = [part for part in parts if part["fingerprint"] == exact] or parts
    # Subkeys before the primary key, the newest first, as gpg takes them.
    ordered = sorted(
        (part for part in parts if not part["primary"]), key=lambda part: -part["created"]
    )
    ordered += [part for part in parts if part["primary"]]
    reasons = []
    for part in ordered:
        reason = why_not(part, primary, epoch, now)
        if reason is None:
            return part["fingerprint"], max(epoch, part["created"])
        if "s" in part["usage"]:
            reasons.append(reason)
    raise ValueError(
        f"key {primary['fingerprint']} cannot sign: "
        + (reasons[0] if reasons else "it has no key that may sign")
    )


def main(argv):
    if len(argv) != 5 or not argv[2].isdigit() or not argv[3].isdigit():
        sys.stderr.write(USAGE + "\n")
        return 1
    key, epoch, now, home = argv[1], int(argv[2]), int(argv[3]), argv[4]
    found = keys(sys.stdin.read())
    if not found:
        say(f"no secret key in {home} matches --sign's KEY '{key}'")
        return 1
    if len(found) > 1:
        names = ", ".join(parts[0]["fingerprint"] for parts in found)
        say(
            f"--sign's KEY '{key}' is ambiguous: it matches {len(found)} secret keys in {home} "
            f"({names}): give a fingerprint"
        )
        return 1
    try:
        fingerprint, when = pick(key, found, epoch, now)
    except ValueError as error:
        say(str(error))
        return 1
    print(fingerprint, when)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
