# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
# cmake-format's settings for the CMake files; the test suite checks them.
with section("format"):
    line_width = 100
    tab_size = 2
    max_pargs_hwrap = 12
    dangle_parens = False

with section("markup"):
    enable_markup = False
