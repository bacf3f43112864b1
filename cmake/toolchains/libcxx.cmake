# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
# The host's clang++ with LLVM's C++ standard library, libc++, linked in statically. Included by
# target.cmake. Not a cross build: the programs run natively.
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_FLAGS_INIT "-stdlib=libc++")
# libc++ leaves the C++ ABI library to the link; a static link must name it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-stdlib=libc++")
set(CMAKE_CXX_STANDARD_LIBRARIES
    "-lc++abi -lpthread"
    CACHE STRING "Libraries linked into every C++ program")
# llvm-strip 14 rejects the relocations of a static glibc program.
set(CMAKE_STRIP
    strip
    CACHE FILEPATH "Strips the programs")
