# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
# The toolchain of the target named by SUITE_TARGET, as cmake/targets.txt describes it. Sets
# SUITE_TARGET_RUNNER, _FORMAT, _BYTE_ORDER, _MACHINE, _ABI, _RPM, _COMPILER, _DEBIAN and _PACKAGES
# from its line, finds the runner as SUITE_RUNNER_EXECUTABLE, then takes the compilers from
# <toolchain>.cmake here, and the C++ compiler from the line where it names one; for a cross
# Linux target, the glibc it links from glibc.cmake (SUITE_GLIBC_DIR).
set(suite_targets_file ${CMAKE_CURRENT_LIST_DIR}/../targets.txt)
cmake_path(NORMAL_PATH suite_targets_file)
if(NOT SUITE_TARGET)
  message(FATAL_ERROR "Set SUITE_TARGET to one of the targets in ${suite_targets_file}")
endif()
# try_compile() reads this file again, in a project of its own.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SUITE_TARGET SUITE_BUILD_TESTS SUITE_GLIBC_DIR)

# The line whose first field is SUITE_TARGET, compared as text: a name is no pattern.
file(STRINGS ${suite_targets_file} suite_all_lines REGEX "^[^# \t]")
set(suite_target_line "")
foreach(line IN LISTS suite_all_lines)
  string(REGEX MATCH "^[^ \t]+" name "${line}")
  if(name STREQUAL SUITE_TARGET)
    set(suite_target_line "${line}")
  endif()
endforeach()
if(NOT suite_target_line)
  message(FATAL_ERROR "SUITE_TARGET '${SUITE_TARGET}' is not in ${suite_targets_file}")
endif()
string(REGEX REPLACE "[ \t]+" ";" suite_target_fields "${suite_target_line}")
list(POP_FRONT suite_target_fields _ suite_toolchain SUITE_TARGET_RUNNER SUITE_TARGET_FORMAT
     SUITE_TARGET_BYTE_ORDER SUITE_TARGET_MACHINE SUITE_TARGET_ABI SUITE_TARGET_RPM
     SUITE_TARGET_COMPILER SUITE_TARGET_DEBIAN)
set(SUITE_TARGET_PACKAGES ${suite_target_fields})

# The tests run the programs through the runner: without it they would run foreign programs on
# this host and fail by the hundred. Debian keeps the 64-bit wine loader out of PATH.
if(NOT SUITE_TARGET_RUNNER STREQUAL "-")
  find_program(SUITE_RUNNER_EXECUTABLE ${SUITE_TARGET_RUNNER} PATHS /usr/lib/wine)
  if(NOT SUITE_RUNNER_EXECUTABLE AND (NOT DEFINED SUITE_BUILD_TESTS OR SUITE_BUILD_TESTS))
    list(JOIN SUITE_TARGET_PACKAGES " " packages)
    message(
      FATAL_ERROR
        "${SUITE_TARGET}: its runner ${SUITE_TARGET_RUNNER} is not installed (Debian: ${packages}); "
        "-DSUITE_BUILD_TESTS=OFF builds without the tests")
  endif()
endif()

# suite_debian_cross(<system name>): a cross build on Debian for SUITE_TARGET, a triplet whose first
# field is the processor: the target's libraries and headers are found in its /usr/<triplet> alone,
# and the programs the build runs on this host.
macro(suite_debian_cross system_name)
  set(CMAKE_SYSTEM_NAME ${system_name})
  string(REGEX MATCH "^[^-]+" CMAKE_SYSTEM_PROCESSOR ${SUITE_TARGET})
  set(CMAKE_FIND_ROOT_PATH /usr/${SUITE_TARGET})
  set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
  set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
  set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
endmacro()

if(NOT suite_toolchain STREQUAL "-")
  include(${CMAKE_CURRENT_LIST_DIR}/${suite_toolchain}.cmake)
endif()
# The words after the compiler's name are its mandatory arguments (CMAKE_CXX_COMPILER_ARG1): they
# reach every compile and link, whatever CMAKE_CXX_FLAGS a packager gives.
if(NOT SUITE_TARGET_COMPILER STREQUAL "-")
  string(REPLACE "," ";" CMAKE_CXX_COMPILER "${SUITE_TARGET_COMPILER}")
endif()
if(suite_toolchain STREQUAL "linux")
  include(${CMAKE_CURRENT_LIST_DIR}/glibc.cmake)
endif()
