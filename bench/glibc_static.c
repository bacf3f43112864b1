/* SPDX-FileCopyrightText: 2026 the console_suite developers
   SPDX-License-Identifier: MIT */
/* glibc's static start-up: a C program that makes one write(2) of the text, then exits, linked
   statically with glibc, so that what it costs above the physical floor is that start-up alone.
   FLOOR_TEXT is the text, given on the compiler's command line. */
#include <unistd.h>

int main(void) {
  static const char text[] = FLOOR_TEXT;
  return write(STDOUT_FILENO, text, sizeof text - 1) == (ssize_t)(sizeof text - 1) ? 0 : 1;
}
