// SPDX-FileCopyrightText: 2026 the console_suite developers
// SPDX-License-Identifier: MIT
// Stores two texts under one key of a process-wide ordered table, so that the second replaces
// the first, and writes back what the key then holds.
#include <cstdint>
#include <iostream>
#include <map>
#include <string>

#include "stdout_check.hpp"

namespace {

// Defined after <iostream>'s stream set-up, so it is destroyed before the standard output stream.
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): one table for the process.
std::map<std::int32_t, std::string> text_table;

}  // namespace

int main() {
  // Every use goes through get-or-insert: the first inserts key 0, the others find it.
  text_table[0] = "Dog is a pet animal";
  text_table[0] = "North is a direction";
  std::cout << text_table[0] << std::endl;
  return suite::finish_stdout(SUITE_PROGRAM_NAME);
}
