# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
# Packs the build tree's RPM package twice: as `cpack -G RPM` in it does (the rpm package
# preset), under umask 022, into the tree itself; and under umask 077 into a folder of the case's
# own, at another path. Both must give the same bytes, and the package must pass
# tools/check_rpm.py; with RPMLINT, rpmlint with the committed configuration must find nothing
# but that the package is unsigned: signing is a release's step, and the release's signed
# packages must give rpmlint nothing at all (.ci/check_release).
#
#   BUILD_DIR  the build tree
#   WORK_DIR   the case's folder, made anew
#   CPACK      cpack
#   PYTHON     python3
#   CHECK      tools/check_rpm.py
#   PROGRAMS   programs/, whose folders name the programs
#   RPMLINT    rpmlint, or empty
#   CONFIG     cmake/rpm/rpmlint.toml

cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK_DIR}")
include("${CMAKE_CURRENT_LIST_DIR}/pack_twice.cmake")
suite_pack_twice(first "cpack -G RPM" .rpm -G RPM)

execute_process(COMMAND "${PYTHON}" "${CHECK}" --programs "${PROGRAMS}" "${first}"
                        COMMAND_ERROR_IS_FATAL ANY)
if(RPMLINT)
  # Its own settings only: no user's configuration from HOME.
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env "HOME=${WORK_DIR}" "XDG_CONFIG_HOME=${WORK_DIR}" "${RPMLINT}"
            -c "${CONFIG}" "${first}"
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
  # rpmlint exits 1 for the missing signature: its report is what counts.
  if(NOT output MATCHES "\n[^\n]*: E: no-signature\n" OR NOT output MATCHES " 1 errors, 0 warnings")
    message(FATAL_ERROR "rpmlint -c ${CONFIG} finds faults in ${first}:\n${output}")
  endif()
endif()
