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
  if (std::cout.good() && std::ferror(stdout) == 0) {
    return 0;
  }
  const int reason = errno;
  // If standard error fails too, the exit status is all that is left to tell.
  (void)std::fprintf(stderr, "%s: write error: %s\n", program,
                     reason != 0 ? std::strerror(reason) : "unknown error");
  return 1;
}

}  // namespace suite
