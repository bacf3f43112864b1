/* SPDX-FileCopyrightText: 2026 the console_suite developers
   SPDX-License-Identifier: MIT */
/* peak_memory COMMAND [ARGUMENT...]: runs the command and writes its peak resident memory, the
   VmHWM of /proc/<pid>/status in KiB, to standard error as its last line; exits as the command
   did.

   The figure is read under ptrace at the command's exit stop, when it has begun to exit but still
   holds its memory. Not getrusage(RUSAGE_CHILDREN), nor /usr/bin/time, which reads it: the
   kernel's maxrss of a child is the most it held in its whole life, the copy of its parent that
   it was between fork and exec included, and a small static program holds less than that copy.
   VmHWM is the program's own address space alone. */
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/ptrace.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

static long vm_hwm(pid_t pid) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%ld/status", (long)pid);
  FILE *status = fopen(path, "r");
  if (!status) return -1;
  char line[256];
  long kib = -1;
  while (kib < 0 && fgets(line, sizeof line, status)) {
    if (sscanf(line, "VmHWM: %ld kB", &kib) != 1) kib = -1;
  }
  fclose(status);
  return kib;
}

int main(int argc, char **argv) {
  if (argc < 2) {
    fputs("usage: peak_memory COMMAND [ARGUMENT...]\n", stderr);
    return 2;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    fprintf(stderr, "peak_memory: fork: %s\n", strerror(errno));
    return 1;
  }
  if (pid == 0) {
    if (ptrace(PTRACE_TRACEME, 0, NULL, NULL) == 0) execvp(argv[1], argv + 1);
    fprintf(stderr, "peak_memory: %s: %s\n", argv[1], strerror(errno));
    _exit(127);
  }
  long kib = -1;
  int status = 0;
  int first = 1;
  while (waitpid(pid, &status, 0) == pid && WIFSTOPPED(status)) {
    int deliver = 0;
    if (first) {
      /* The stop after exec: from here on, stop at the exit too. */
      first = 0;
      ptrace(PTRACE_SETOPTIONS, pid, NULL, (void *)(PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL));
    } else if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
      kib = vm_hwm(pid);
    } else {
      deliver = WSTOPSIG(status);
    }
    ptrace(PTRACE_CONT, pid, NULL, (void *)(long)deliver);
  }
  if (kib >= 0) fprintf(stderr, "%ld\n", kib);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  if (!WIFEXITED(status)) {
    fprintf(stderr, "peak_memory: %s: lost: %s\n", argv[1], strerror(errno));
    return 1;
  }
  /* 127 without an exit stop: the command could not be run, as the child said. */
  if (kib < 0 && WEXITSTATUS(status) != 127) {
    fprintf(stderr, "peak_memory: %s: no VmHWM at its exit\n", argv[1]);
    return 1;
  }
  return WEXITSTATUS(status);
}
