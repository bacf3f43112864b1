# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
# Windows console programs, cross-compiled with mingw-w64 and run under wine. Included by
# target.cmake, which names the target: i686-w64-mingw32 or x86_64-w64-mingw32.
suite_debian_cross(Windows)

# The win32 thread model needs no winpthread DLL.
set(CMAKE_CXX_COMPILER ${SUITE_TARGET}-g++-win32)
set(CMAKE_RC_COMPILER ${SUITE_TARGET}-windres)
# The PE header's time stamp would make every build differ.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,--no-insert-timestamp")

# Tests run the programs through wine, with its prefix kept inside the build tree and its
# diagnostics silenced so that only the programs' own output is compared. The DLL overrides
# stop it from offering to install Mono and Gecko when it creates the prefix.
if(SUITE_RUNNER_EXECUTABLE)
  set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix WINEDEBUG=-all
                                    WINEDLLOVERRIDES=mscoree,mshtml= ${SUITE_RUNNER_EXECUTABLE})
  # Creating the prefix once, before the tests, keeps its messages out of their output.
  set(SUITE_EMULATOR_SETUP wineboot --init)
endif()
