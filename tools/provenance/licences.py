# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
"""The licences of the runtime components: what runtime_components.py writes into the notices,
and what tools/check_archive.py then requires of an archive.

Each Debian source package (a full match) gives the SPDX expression of what its static runtime
libraries hold. Of the identifiers an expression names, those whose full text Debian keeps in
/usr/share/common-licenses go into the notices' licenses/ folder, under that file's name; the
text of every other one (the GCC Runtime Library Exception, the LLVM exception, ZPL-2.1, musl's
MIT licence, the public-domain statements) is in the component's own Debian copyright file,
which goes along in full.
"""

import re

EXPRESSIONS = [
    # The cross libraries come in families: cross-toolchain-base, -ports, -mipsen, ...
    (r"glibc|cross-toolchain-base(-[a-z]+)?", "LGPL-2.1-or-later"),
    (r"gcc-[0-9]+(-cross(-[a-z]+)?)?|gcc-mingw-w64", "GPL-3.0-or-later WITH GCC-exception-3.1"),
    (r"mingw-w64", "ZPL-2.1 AND LicenseRef-public-domain"),
    (r"wasi-libc", "CC0-1.0 AND MIT AND BSD-2-Clause AND LicenseRef-public-domain"),
    (r"llvm-toolchain-[0-9]+", "Apache-2.0 WITH LLVM-exception"),
]
COMMON_LICENSES = "/usr/share/common-licenses"
# SPDX identifier -> its text's file in /usr/share/common-licenses and in licenses/.
COMMON_TEXTS = {"LGPL-2.1-or-later": "LGPL-2.1", "GPL-3.0-or-later": "GPL-3",
                "Apache-2.0": "Apache-2.0", "CC0-1.0": "CC0-1.0"}


def expression_of(source):
    """The expression for a Debian source package, or None where none is known."""
    return next((expression for pattern, expression in EXPRESSIONS
                 if re.fullmatch(pattern, source)), None)


def common_texts(expression):
    """The files of licenses/ that an expression's identifiers need."""
    identifiers = re.findall(r"[A-Za-z0-9][A-Za-z0-9.+-]*", expression)
    return sorted({COMMON_TEXTS[name] for name in identifiers if name in COMMON_TEXTS})
