# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
# For the runners that configure a copy of the build with a program of their own.

# suite_copy_tree(<source> <tree>): <tree>, made anew, holds what a configure of <source> reads
# but programs/, which the runner fills.
function(suite_copy_tree source tree)
  file(REMOVE_RECURSE "${tree}")
  file(COPY "${source}/CMakeLists.txt" "${source}/LICENSE" "${source}/README.md" "${source}/cmake"
            "${source}/support" "${source}/man" DESTINATION "${tree}")
endfunction()

# suite_configure_tree(<tree> <generator> <status variable> <stderr variable>): configures <tree>
# in <tree>/build, without the tests and the third-party notices, which only a build reads.
function(suite_configure_tree tree generator status_variable stderr_variable)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S "${tree}" -B "${tree}/build" -G "${generator}"
            -DSUITE_BUILD_TESTS=OFF -DSUITE_RUNTIME_NOTICES=OFF
    RESULT_VARIABLE status
    OUTPUT_QUIET
    ERROR_VARIABLE stderr)
  set(${status_variable}
      "${status}"
      PARENT_SCOPE)
  set(${stderr_variable}
      "${stderr}"
      PARENT_SCOPE)
endfunction()
