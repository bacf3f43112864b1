# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
# Linux on another architecture: Debian's g++-<triplet>, or the compiler the target's line names,
# tested under qemu-user. Included by target.cmake, which names the target.
suite_debian_cross(Linux)

set(CMAKE_CXX_COMPILER ${SUITE_TARGET}-g++)

# The programs are static, so qemu needs no target root file system to run them.
if(SUITE_RUNNER_EXECUTABLE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${SUITE_RUNNER_EXECUTABLE})
endif()
