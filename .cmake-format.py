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

# The arguments of tests/CMakeLists.txt's suite_test_table, laid out as add_test's are.
with section("parse"):
    additional_commands = {
        "suite_test_table": {
            "flags": ["SKIPPED_OUTPUT"],
            "kwargs": {
                "ROWS": "*",
                "FIELDS": "*",
                "NAME": 1,
                "COMMAND": "*",
                "LABELS": "*",
                "TIMEOUT": 1,
                "FIXTURES_SETUP": "*",
                "FIXTURES_REQUIRED": "*",
                "FIXTURES_CLEANUP": "*",
                "RESOURCE_LOCK": "*",
                "SKIP_REGULAR_EXPRESSION": 1,
                "SKIP": 1,
                "SKIP_FIELD": 1,
            },
        }
    }
