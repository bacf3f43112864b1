// SPDX-FileCopyrightText: 2026 the console_suite developers
// SPDX-License-Identifier: MIT
// Writes the integer 13 on each of two lines.
#include <iostream>

#include "stdout_check.hpp"

int main() {
  std::cout << 13 << std::endl;
  std::cout << 13 << std::endl;
  return suite::finish_stdout(SUITE_PROGRAM_NAME);
}
