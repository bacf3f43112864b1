// SPDX-FileCopyrightText: 2026 the console_suite developers
// SPDX-License-Identifier: MIT
// Writes the integers 0, 1 and 0, one per line.
#include <iostream>

#include "stdout_check.hpp"

int main() {
  std::cout << 0 << std::endl;
  std::cout << 1 << std::endl;
  std::cout << 0 << std::endl;
  return suite::finish_stdout(SUITE_PROGRAM_NAME);
}
