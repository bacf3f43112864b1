// SPDX-FileCopyrightText: 2026 the console_suite developers
// SPDX-License-Identifier: MIT
// Writes the integer 120 and leaves the line open: no terminator follows it.
#include <iostream>

#include "stdout_check.hpp"

int main() {
  std::cout << 120;
  // The final flush happens in the check, so a failure to deliver the digits is still reported.
  return suite::finish_stdout(SUITE_PROGRAM_NAME);
}
