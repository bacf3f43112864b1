// SPDX-FileCopyrightText: 2026 the console_suite developers
// SPDX-License-Identifier: MIT
// Writes one value of each kind the suite renders: an integer, a single-precision value, a
// character, then an empty line and the integers 1 and 0.
#include <iostream>

#include "stdout_check.hpp"

int main() {
  std::cout << 97 << std::endl;
  // Widened to double on output; six significant digits turn the stored value back into 97.03.
  std::cout << 97.03F << std::endl;
  std::cout << 'a' << std::endl << std::endl;
  std::cout << 1 << std::endl;
  std::cout << 0 << std::endl;
  return suite::finish_stdout(SUITE_PROGRAM_NAME);
}
