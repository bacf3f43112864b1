// SPDX-FileCopyrightText: 2026 the console_suite developers
// SPDX-License-Identifier: MIT
#include "stdout_check.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace suite {

int finish_stdout(const char* program) noexcept {
  // A stream that already failed does no further system calls, so errno still holds the
  // reason of the write that failed; a flush that fails now sets it afresh.
  std::cout.flush();
  bool failed = !std::cout.good() || std::ferror(stdout) != 0;
  int reason = failed ? errno : 0;

  // File systems that write back late (NFS, FUSE, a quota) report a failed write only when the
  // descriptor is closed, and the kernel's close at exit reports to nobody: close it here.
  errno = 0;
  // NOLINTNEXTLINE(cppcoreguidelines-owning-memory): stdout belongs to the C runtime, not to us.
  if (std::fclose(stdout) != 0 && !failed) {
    failed = true;
    reason = errno;
  }
  // Number 1 is no longer ours: the streams' flush at exit must not reach the closed FILE.
  std::cout.rdbuf(nullptr);
  std::wcout.rdbuf(nullptr);

  if (!failed) {
    return 0;
  }
  // If standard error fails too, the exit status is all that is left to tell.
  (void)std::fprintf(stderr, "%s: write error: %s\n", program,
                     reason != 0 ? std::strerror(reason) : "unknown error");
  return 1;
}

}  // namespace suite
