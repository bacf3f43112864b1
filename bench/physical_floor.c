/* SPDX-FileCopyrightText: 2026 the console_suite developers
   SPDX-License-Identifier: MIT */
/* The physical floor: one write(2) of the text and the exit, with no C library and no start-up
   code, the least any program that writes the text can cost. x86-64 Linux only; built with
   -nostdlib -static. FLOOR_TEXT is the text, given on the compiler's command line. */
static const char text[] = FLOOR_TEXT;

static long system_call(long number, long first, long second, long third) {
  long result;
  __asm__ volatile("syscall"
                   : "=a"(result)
                   : "a"(number), "D"(first), "S"(second), "d"(third)
                   : "rcx", "r11", "memory");
  return result;
}

__attribute__((noreturn)) void _start(void);

void _start(void) {
  enum { WRITE = 1, EXIT_GROUP = 231, STDOUT = 1 };
  const long size = (long)sizeof text - 1;
  const long written = system_call(WRITE, STDOUT, (long)text, size);
  system_call(EXIT_GROUP, written == size ? 0 : 1, 0, 0);
  __builtin_unreachable();
}
