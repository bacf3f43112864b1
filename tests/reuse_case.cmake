# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
# Runs `reuse lint` over the files git tracks, as the index holds them, copied into a folder of
# the case's own: a build folder of any name in the checkout, and whatever other tests leave
# there, are not the sources.
#
#   SOURCE    the git checkout
#   WORK_DIR  the case's folder, made anew
#   GIT       git
#   REUSE     reuse

cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
execute_process(
  COMMAND "${GIT}" -C "${SOURCE}" checkout-index --all "--prefix=${WORK_DIR}/"
  RESULT_VARIABLE status
  ERROR_VARIABLE error)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "git checkout-index failed (${status}): ${error}")
endif()
execute_process(COMMAND "${REUSE}" --root "${WORK_DIR}" lint RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "reuse lint found files without their copyright and licence")
endif()
