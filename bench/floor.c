/* SPDX-FileCopyrightText: 2026 the console_suite developers
   SPDX-License-Identifier: MIT */
/* The least a program can do to write its text: one write(2), then exit. FLOOR_TEXT is the
   text, given on the compiler's command line. */
#include <unistd.h>

int main(void) {
  static const char text[] = FLOOR_TEXT;
  return write(STDOUT_FILENO, text, sizeof text - 1) == (ssize_t)(sizeof text - 1) ? 0 : 1;
}
