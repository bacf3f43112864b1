# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
# WebAssembly programs for WASI (wasm32-wasi): clang with Debian's wasi-libc and libc++, run by
# Node's WASI module through support/wasi-run.mjs. Included by target.cmake.
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/..)

set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET ${SUITE_TARGET})
set(CMAKE_SYSROOT /usr)
find_program(CMAKE_STRIP NAMES llvm-strip-14 llvm-strip)
# clang's wasm32 search path also holds the host's libc++ headers (/usr/include/c++/v1): once
# both libc++ packages are installed, they come between the wasm32 C++ and C headers and the
# build breaks. Name the wasm32 C++ headers alone. The runtime is built without exceptions.
set(CMAKE_CXX_FLAGS_INIT
    "-nostdinc++ -isystem /usr/lib/llvm-14/include/wasm32-wasi/c++/v1 -fno-exceptions")
# CMAKE_CXX_FLAGS reach the link too, where the header flags mean nothing.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wno-unused-command-line-argument")

if(SUITE_RUNNER_EXECUTABLE)
  # Node warns on standard error that its WASI module is experimental.
  set(CMAKE_CROSSCOMPILING_EMULATOR ${SUITE_RUNNER_EXECUTABLE} --no-warnings
                                    ${CMAKE_CURRENT_LIST_DIR}/../../support/wasi-run.mjs)
endif()
