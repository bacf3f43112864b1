// SPDX-FileCopyrightText: 2026 the console_suite developers
// SPDX-License-Identifier: MIT
#ifndef SUITE_STDOUT_CHECK_HPP
#define SUITE_STDOUT_CHECK_HPP

namespace suite {

// Flushes and closes standard output and turns a failed write or close into a diagnostic on
// standard error and exit status 1, so that a full disk or a closed pipe never passes for
// success. Returns the program's exit status; `program` names it in the diagnostic. Nothing may
// write to standard output afterwards.
[[nodiscard]] int finish_stdout(const char* program) noexcept;

}  // namespace suite

#endif
