# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
"""Reads a Debian copyright file in the machine-readable format (DEP-5): which licence each
source file of the package is under, and the texts the file gives for each licence.

A file is covered by the last Files stanza one of whose patterns matches its path from the top
of the source tree; in a pattern "*" matches any characters, "/" too, and "?" one character.
"""

import re

FORMAT = re.compile(
    r"^Format:\s*https?://(www\.)?debian\.org/doc/packaging-manuals/"
    r"copyright-format/1\.0/?\s*$",
    re.M,
)


def _paragraphs(text):
    """Each paragraph as its fields: name -> (first line, the continuation lines)."""
    paragraphs = []
    for block in re.split(r"\n[ \t]*\n", text.strip("\n")):
        fields, name = {}, None
        for line in block.split("\n"):
            if line[:1] in (" ", "\t") and name is not None:
                # A line of one "." stands for an empty one.
                rest = line.strip()
                fields[name][1].append("" if rest == "." else line[1:] if line[0] == " " else rest)
            elif ":" in line:
                name, _, value = line.partition(":")
                name = name.strip().lower()
                fields[name] = (value.strip(), [])
        if fields:
            paragraphs.append(fields)
    return paragraphs


def _pattern(glob):
    parts = []
    for char in glob:
        parts.append(".*" if char == "*" else "." if char == "?" else re.escape(char))
    return re.compile("".join(parts))


class Stanza:
    def __init__(self, patterns, licence, text, copyright_):
        self.patterns = patterns
        self.globs = [_pattern(glob) for glob in patterns]
        self.licence = licence
        self.text = text
        self.copyright = copyright_

    def covers(self, path):
        return any(glob.fullmatch(path) for glob in self.globs)


class Copyright:
    """A machine-readable copyright file, or None from read() where the file is not one."""

    def __init__(self, paragraphs):
        self.stanzas, self.standalone = [], {}
        for fields in paragraphs[1:]:
            licence, body = fields.get("license", ("", []))
            text = "\n".join(body).strip("\n")
            if "files" in fields:
                first, more = fields["files"]
                patterns = " ".join([first] + more).split()
                holder = "\n".join(
                    [fields.get("copyright", ("", []))[0]]
                    + [line.strip() for line in fields.get("copyright", ("", []))[1]]
                )
                self.stanzas.append(Stanza(patterns, licence, text, holder.strip()))
            elif licence and text:
                self.standalone.setdefault(licence, text)

    def covering(self, path):
        """The stanza that gives the licence of the source file at path, or None."""
        return next((stanza for stanza in reversed(self.stanzas) if stanza.covers(path)), None)

    def texts(self, name):
        """Every text the file gives for the licence named name (a name of a Files stanza's
        expression), each with the patterns of the stanza it stands in; the stand-alone one last."""
        found = [
            (stanza.patterns, stanza.text)
            for stanza in self.stanzas
            if stanza.text and stanza.licence == name
        ]
        if name in self.standalone:
            found.append(([], self.standalone[name]))
        return found


def read(path):
    """The copyright file at path; OSError where it cannot be read."""
    with open(path, encoding="utf-8", errors="replace") as stream:
        text = stream.read()
    if not FORMAT.search(text.split("\n\n", 1)[0]):
        return None
    return Copyright(_paragraphs(text))
