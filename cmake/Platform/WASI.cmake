# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
# WebAssembly programs for the WebAssembly System Interface, which CMake 3.25 does not know.
set(WASI 1)
set(CMAKE_EXECUTABLE_SUFFIX .wasm)
