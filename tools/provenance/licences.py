# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
"""The licences of the runtime components: what runtime_components.py writes into the notices,
and what tools/check_archive.py then requires of an archive.

A package whose Debian copyright file is machine-readable gives the licence of each object the
links take from it, from the Files stanza of the object's source file (copyright.py). For the
others, glibc's and GCC's, whose copyright files are prose, each object has the licence its source
file's header states, read from the source tree PROSE_TREES names (source_tree.py).

Every identifier an expression names has its text in the notices' licenses/ folder: Debian's
own from /usr/share/common-licenses (COMMON_TEXTS), else the texts the component's copyright
file gives for it, or the source files' headers (HEADER_TEXTS) or a source tree (SOURCE_TEXTS),
under the identifier's name (text_file).
"""

import re

# The source packages of the libraries whose copyright files are prose, and the source tree each
# is built from (tools/provenance/source_tree.py reads its licence headers): the package's own
# source, or the one of its Built-Using field that the pattern matches. The cross libraries come
# in families: cross-toolchain-base, -ports, -mipsen, ...
PROSE_TREES = [
    (r"glibc|cross-toolchain-base(-[a-z]+)?", r"glibc"),
    (r"gcc-[0-9]+(-cross(-[a-z]+)?)?|gcc-mingw-w64", r"gcc-[0-9]+"),
]
# What the copyright file of each tree's package says its runtime libraries are under, given to
# an object that holds no code or data, made from a file that names no licence.
EMPTY_OBJECTS = {
    "glibc": "LGPL-2.1-or-later",
    "gcc": "GPL-3.0-or-later WITH GCC-exception-3.1",
}
# The folders of each source tree its runtime libraries are built from.
TREE_PARTS = {"gcc": ("libgcc/", "libstdc++-v3/", "libiberty/"), "glibc": ("",)}
# The folders each library (or object file) is built from, where not all of its tree's.
LIBRARY_PARTS = {
    "libgcc.a": ("libgcc/",),
    "libgcc_eh.a": ("libgcc/",),
    "libstdc++.a": ("libstdc++-v3/", "libiberty/cp-demangle.c"),
    "libsupc++.a": ("libstdc++-v3/", "libiberty/cp-demangle.c"),
}
# Objects named otherwise than their source file, where no file has the object's own name: (the
# object's name without ".o"; the file's name, ".h" and all, or without its extension; a pattern
# its folder must match, or None). libtool prefixes lt<N>- to the second of two objects of one
# name; libstdc++'s build links its configured sources under other names; crtstuff.c makes
# every crtbegin and crtend.
SOURCE_RENAMES = [
    (r"lt[0-9]+-(?P<name>.+)", "{name}", None),
    # ppc64le's libgcc builds its IEEE 128-bit complex division for the hardware's instructions.
    (r"(?P<name>_.+)-hw", "{name}", None),
    # ... and its software IEEE 128-bit arithmetic from soft-fp's long double, renamed.
    (r"(?P<a>[a-z]*)kf(?P<b>[a-z0-9]*)-sw", "{a}tf{b}", r"libgcc/soft-fp"),
    (r"(?P<name>[a-z]+_members)_cow", "{name}", None),
    (r"c\+\+locale", "c_locale", None),
    (r"basic_file", "basic_file_stdio", None),
    (r"atomicity", "atomicity.h", r"libstdc\+\+-v3/config/cpu/.*"),
    (r"crt(begin|end)[ST]?", "crtstuff", None),
    (r"[SPgr]?crt1", "start", None),
    # aarch64's libgcc builds each of its outline atomics from lse.S, for a size and a model.
    (r"(cas|swp|ldadd|ldclr|ldeor|ldset)_[0-9]+_[0-9]+", "lse.S", r"libgcc/config/aarch64"),
    # ppc64le's glibc builds its _Float128 functions again, for POWER9 and for their ifunc.
    (r"(?P<name>.+f128)-(ifunc|power9)", "{name}", None),
]
# The folders of one processor family or another in the source trees: an object may come from a
# file in one only where its machine is that family (FOLDERS_OF_MACHINE).
CPU_FOLDERS = set(
    "aarch64 alpha arc arm avr bfin bpf c6x cr16 cris csky epiphany fr30 frv ft32 gcn h8300 hppa"
    " i386 i486 ia64 iq2000 lm32 loongarch m32c m32r m68k mcore microblaze mips mmix moxie msp430"
    " nds32 nios2 nvptx or1k pa pdp11 powerpc pru riscv rl78 rs6000 rx s390 score sh sparc"
    " stormy16 tilegx tilepro v850 vax visium x86 x86_64 xtensa".split()
)
# glibc's folders of a machine, where they are fewer: its i386 is the 32-bit one only.
SYSDEPS_OF_MACHINE = {("ELF", 62): {"x86_64", "x86"}, ("COFF", 0x8664): {"x86_64", "x86"}}
FOLDERS_OF_MACHINE = {
    ("ELF", 62): {"x86_64", "x86", "i386", "i486"},
    ("ELF", 3): {"x86", "i386", "i486"},
    ("ELF", 183): {"aarch64"},
    ("ELF", 40): {"arm"},
    ("ELF", 20): {"powerpc", "rs6000"},
    ("ELF", 21): {"powerpc", "rs6000"},
    ("ELF", 22): {"s390"},
    ("ELF", 8): {"mips"},
    ("ELF", 243): {"riscv"},
    ("ELF", 2): {"sparc"},
    ("ELF", 18): {"sparc"},
    ("ELF", 43): {"sparc"},
    ("ELF", 4): {"m68k"},
    ("ELF", 15): {"hppa", "pa"},
    ("COFF", 0x8664): {"x86_64", "x86", "i386", "i486"},
    ("COFF", 0x14C): {"x86", "i386", "i486"},
}
# Files a build makes and includes: the name it includes -> the source file that makes it.
GENERATED_FROM = {
    "errlist-data-aux.S": "stdio-common/errlist-data-gen.c",
    "errlist-data-aux-shared.S": "stdio-common/errlist-data-gen.c",
}
# Folders of systems the runtime libraries here are never built for.
ALWAYS_FOREIGN = {"mach", "hurd", "htl", "kfreebsd", "vms", "sol2"}
# Texts a source tree holds whole, for identifiers with none in common-licenses: identifier ->
# (the tree, the file's path in it).
SOURCE_TEXTS = {"BSL-1.0": (r"gcc-[0-9]+", "libphobos/src/LICENSE_1_0.txt")}
# Licences source files state beside the one their machine-readable copyright file gives them:
# (source package, source file, the licence its terms add). LLVM's copyright file names only
# Apache-2.0 WITH LLVM-exception for libc++, whose Ryu files are under BSL-1.0 too.
EXTRA_TERMS = [(r"llvm-toolchain-[0-9]+", r"libcxx/src/(include/)?ryu/.*", "BSL-1.0")]
# The texts of licences and exceptions that source files' headers hold whole: identifier -> (a
# phrase of its start; the word it starts at, found backwards from there, or None; a phrase of
# its last paragraph).
HEADER_TEXTS = {
    "GCC-exception-2.0": ("In addition to the permissions in the GNU", None, "in other respects"),
    "BSD-3-Clause": ("Redistribution and use in source", "Copyright", "SUCH DAMAGE."),
    "SunPro": ("Developed at SunPro", "Copyright", "notice is preserved."),
}
# Each width of an object, and the folders of the other width it never comes from.
OTHER_WIDTH = {
    64: {"32", "powerpc32", "wordsize-32", "s390-32", "sparc32", "rv32", "mips32"},
    32: {"64", "powerpc64", "wordsize-64", "s390-64", "sparc64", "rv64"},
}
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


def prose_tree(source, built_using):
    """(the source tree, its version) a prose-licensed source package's libraries are built
    from, or None where none is known."""
    for pattern, tree in PROSE_TREES:
        if re.fullmatch(pattern, source):
            named = [(source, None)] + [(used["name"], used["version"]) for used in built_using]
            return next(
                ((name, version) for name, version in named if re.fullmatch(tree, name)), None
            )
    return None


def extra_terms(source, path):
    """The licences a source file of a source package states beside its stanza's."""
    return [
        term
        for package, pattern, term in EXTRA_TERMS
        if re.fullmatch(package, source) and re.fullmatch(pattern, path)
    ]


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
