# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
# Linux on another architecture: Debian's g++-<triplet>, tested under qemu-user. Included by
# target.cmake, which names the target.
set(CMAKE_SYSTEM_NAME Linux)
string(REGEX MATCH "^[^-]+" CMAKE_SYSTEM_PROCESSOR ${SUITE_TARGET})

set(CMAKE_CXX_COMPILER ${SUITE_TARGET}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${SUITE_TARGET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# The programs are static, so qemu needs no target root file system to run them.
if(SUITE_RUNNER_EXECUTABLE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${SUITE_RUNNER_EXECUTABLE})
endif()
