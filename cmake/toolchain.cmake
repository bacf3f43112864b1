# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
# The toolchain of the target named by SUITE_TARGET, as cmake/targets.txt describes it. Sets
# SUITE_TARGET_RUNNER, _FORMAT, _BYTE_ORDER, _MACHINE and _ABI from its line, then takes the
# compilers from cmake/toolchain-<toolchain>.cmake.
if(NOT SUITE_TARGET)
  message(
    FATAL_ERROR "Set SUITE_TARGET to one of the targets in ${CMAKE_CURRENT_LIST_DIR}/targets.txt")
endif()
# try_compile() reads this file again, in a project of its own.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SUITE_TARGET)

# The line whose first field is SUITE_TARGET, compared as text: a name is no pattern.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/targets.txt suite_all_lines REGEX "^[^# \t]")
set(suite_target_lines "")
foreach(line IN LISTS suite_all_lines)
  string(REGEX MATCH "^[^ \t]+" name "${line}")
  if(name STREQUAL SUITE_TARGET)
    set(suite_target_lines "${line}")
  endif()
endforeach()
if(NOT suite_target_lines)
  message(
    FATAL_ERROR "SUITE_TARGET '${SUITE_TARGET}' is not in ${CMAKE_CURRENT_LIST_DIR}/targets.txt")
endif()
string(REGEX REPLACE "[ \t]+" ";" suite_target_fields "${suite_target_lines}")
list(GET suite_target_fields 1 suite_toolchain)
list(GET suite_target_fields 2 SUITE_TARGET_RUNNER)
list(GET suite_target_fields 3 SUITE_TARGET_FORMAT)
list(GET suite_target_fields 4 SUITE_TARGET_BYTE_ORDER)
list(GET suite_target_fields 5 SUITE_TARGET_MACHINE)
list(GET suite_target_fields 6 SUITE_TARGET_ABI)

if(NOT suite_toolchain STREQUAL "-")
  include(${CMAKE_CURRENT_LIST_DIR}/toolchain-${suite_toolchain}.cmake)
endif()
