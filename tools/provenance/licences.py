# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
"""The licences of the runtime components: what runtime_components.py writes into the notices,
and what tools/check_archive.py then requires of an archive.

A package whose Debian copyright file is machine-readable gives the licence of each object the
links take from it, from the Files stanza of the object's source file (copyright.py). For the
others, glibc's and GCC's, whose copyright files are prose, EXPRESSIONS gives one SPDX
expression for what their runtime libraries hold, keyed by source package (a full match).

Every identifier an expression names has its text in the notices' licenses/ folder: Debian's
own from /usr/share/common-licenses (COMMON_TEXTS), else the texts the component's copyright
file gives for it, under the identifier's name (text_file).
"""

import re

EXPRESSIONS = [
    # The cross libraries come in families: cross-toolchain-base, -ports, -mipsen, ...
    (r"glibc|cross-toolchain-base(-[a-z]+)?", "LGPL-2.1-or-later"),
    (r"gcc-[0-9]+(-cross(-[a-z]+)?)?|gcc-mingw-w64", "GPL-3.0-or-later WITH GCC-exception-3.1"),
]
# The texts a prose copyright file holds: (identifier, the text's first line, a phrase of its
# last paragraph), found in the copyright file of any component whose expression names it.
PROSE_TEXTS = {
    "GCC-exception-3.1": (
        "GCC RUNTIME LIBRARY EXCEPTION",
        "copyleft requirements of the license of GCC",
    ),
}
COMMON_LICENSES = "/usr/share/common-licenses"
# SPDX identifier -> its text's file in /usr/share/common-licenses and in licenses/.
COMMON_TEXTS = {
    "LGPL-2.1-or-later": "LGPL-2.1",
    "LGPL-2.0-or-later": "LGPL-2",
    "GPL-2.0-or-later": "GPL-2",
    "GPL-3.0-or-later": "GPL-3",
    "Apache-2.0": "Apache-2.0",
    "CC0-1.0": "CC0-1.0",
}
# The names of machine-readable copyright files that are SPDX's under another name. Any other
# name becomes LicenseRef-<source package>-<name>, its text the copyright file's.
SPDX_NAMES = {
    "expat": "MIT",
    "MIT": "MIT",
    "ISC": "ISC",
    "ZPL-2.1": "ZPL-2.1",
    "CC0-1.0": "CC0-1.0",
    "Apache-2.0": "Apache-2.0",
    "BSD-2-clause": "BSD-2-Clause",
    "BSD-3-clause": "BSD-3-Clause",
    "BSD-3-Clause": "BSD-3-Clause",
    "LGPL-2+": "LGPL-2.0-or-later",
    "LGPL-2.1+": "LGPL-2.1-or-later",
    "GPL-2+": "GPL-2.0-or-later",
    "GPL-3+": "GPL-3.0-or-later",
    "APACHE-2-LLVM-EXCEPTIONS": "Apache-2.0 WITH LLVM-exception",
}
# The texts of SPDX_NAMES' exceptions, in the stanza of the name that brings them.
EXCEPTION_OF = {"LLVM-exception": "APACHE-2-LLVM-EXCEPTIONS"}
# Objects whose debug information names no source file: (source package, archive, member) ->
# the source file they are made from, "{name}" standing for the member pattern's group.
UNNAMED_SOURCES = [
    # dlltool's import stubs, made from the DLL's module-definition file.
    (
        r"mingw-w64",
        r"lib[a-z0-9_]+\.a",
        r"lib(?P<name>[a-z0-9_]+?)(_def)?[hst][0-9]*\.o",
        "mingw-w64-crt/lib-common/{name}.def.in",
    ),
    # Debian strips the debug information of the native libc++.a, which holds libc++abi too.
    (
        r"llvm-toolchain-[0-9]+",
        r"libc\+\+(abi)?\.a",
        r"(?P<name>(abort_message|cxa_[a-z_]+|fallback_malloc|private_typeinfo|stdlib_[a-z_]+)"
        r"\.cpp)\.o",
        "libcxxabi/src/{name}",
    ),
    (
        r"llvm-toolchain-[0-9]+",
        r"libc\+\+\.a",
        r"(?P<name>(d2fixed|d2s|f2s)\.cpp)\.o",
        "libcxx/src/ryu/{name}",
    ),
    (
        r"llvm-toolchain-[0-9]+",
        r"libc\+\+\.a",
        r"(?P<name>(operations|directory_iterator|int128_builtins)\.cpp)\.o",
        "libcxx/src/filesystem/{name}",
    ),
    (
        r"llvm-toolchain-[0-9]+",
        r"libc\+\+\.a",
        r"(?P<name>[a-z_.0-9]+\.cpp)\.o",
        "libcxx/src/{name}",
    ),
]
IDENTIFIER = re.compile(r"[A-Za-z0-9][A-Za-z0-9.+-]*")


def expression_of(source):
    """The expression for a Debian source package, or None where none is known."""
    return next(
        (expression for pattern, expression in EXPRESSIONS if re.fullmatch(pattern, source)), None
    )


def unnamed_source(source, archive, member):
    """The source file of a member without debug information, or None where none is known."""
    for package, library, pattern, template in UNNAMED_SOURCES:
        match = re.fullmatch(pattern, member)
        if re.fullmatch(package, source) and re.fullmatch(library, archive) and match:
            return template.format(name=match.group("name"))
    return None


def spdx(expression, source):
    """A copyright file's licence expression ("A and B or C") in SPDX form."""
    words = []
    for word in expression.split():
        if word.lower() in ("and", "or", "with"):
            words.append(word.upper())
        elif word in SPDX_NAMES:
            words.append(SPDX_NAMES[word])
        else:
            words.append("LicenseRef-" + re.sub(r"[^A-Za-z0-9.-]", "-", f"{source}-{word}"))
    return " ".join(words)


def identifiers(expression):
    return sorted(
        {name for name in IDENTIFIER.findall(expression) if name not in ("AND", "OR", "WITH")}
    )


def text_file(identifier):
    """The file of licenses/ that holds an identifier's text."""
    return COMMON_TEXTS.get(identifier, identifier)


def combined(expressions):
    """One expression of all the expressions, each term once: AND binds less tightly than WITH,
    so only a term with OR needs its parentheses."""
    terms = set()
    for expression in expressions:
        if " OR " in expression or "(" in expression:
            terms.add(expression)
        else:
            terms.update(expression.split(" AND "))
    parts = sorted(terms)
    return " AND ".join(
        f"({part})" if " OR " in part and len(parts) > 1 else part for part in parts
    )
