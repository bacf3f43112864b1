# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
# Configures the suite in a folder of its own with ARGUMENTS and checks the build type it keeps.
#
#   SOURCE     the source tree
#   WORK_DIR   the build tree, made anew
#   GENERATOR  the generator
#   ARGUMENTS  what configures it, separated by spaces
#   EXPECTED   the CMAKE_BUILD_TYPE the cache must hold
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK_DIR}")
separate_arguments(arguments UNIX_COMMAND "${ARGUMENTS}")
execute_process(
  COMMAND
    ${CMAKE_COMMAND} -E env --unset=CMAKE_BUILD_TYPE ${CMAKE_COMMAND} -S "${SOURCE}" -B
    "${WORK_DIR}" -G "${GENERATOR}" -DSUITE_BUILD_TESTS=OFF -DSUITE_INSTALL_DOCS=OFF ${arguments}
  RESULT_VARIABLE status
  OUTPUT_QUIET
  ERROR_VARIABLE error)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "configuring with ${ARGUMENTS} failed: ${status}\n${error}")
endif()
file(STRINGS "${WORK_DIR}/CMakeCache.txt" entry REGEX "^CMAKE_BUILD_TYPE:")
string(REGEX REPLACE "^[^=]*=" "" build_type "${entry}")
if(NOT build_type STREQUAL EXPECTED)
  message(
    FATAL_ERROR
      "configured with '${ARGUMENTS}', the build type is '${build_type}', not '${EXPECTED}'")
endif()
