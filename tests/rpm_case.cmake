# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
# Packs the build tree's RPM package twice: as `cpack -G RPM` in it does (the rpm package
# preset), under umask 022, into the tree itself; and under umask 077 into a folder of the case's
# own, at another path. Both must give the same bytes, and the package must pass
# tools/check_rpm.py; with RPMLINT, rpmlint with the committed configuration must find nothing.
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
set(packages "")
foreach(umask IN ITEMS 022 077)
  if(umask STREQUAL "022")
    set(folder "${BUILD_DIR}")
  else()
    set(folder "${WORK_DIR}/${umask}")
  endif()
  file(GLOB stale "${folder}/*.rpm")
  if(stale)
    file(REMOVE ${stale})
  endif()
  execute_process(
    COMMAND sh -c "umask ${umask} && exec \"$@\"" sh "${CPACK}" -G RPM --config
            "${BUILD_DIR}/CPackConfig.cmake" -B "${folder}"
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
  file(GLOB made "${folder}/*.rpm")
  list(LENGTH made count)
  if(NOT status EQUAL 0 OR NOT count EQUAL 1)
    message(FATAL_ERROR "cpack -G RPM under umask ${umask} made ${count} packages, not one:\n"
                        "${output}")
  endif()
  list(APPEND packages ${made})
endforeach()
list(GET packages 0 first)
list(GET packages 1 second)
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${first}" "${second}"
                RESULT_VARIABLE differ)
if(differ)
  message(FATAL_ERROR "cpack -G RPM under umask 022 and 077 gives other bytes: ${first} ${second}")
endif()

execute_process(COMMAND "${PYTHON}" "${CHECK}" --programs "${PROGRAMS}" "${first}"
                        COMMAND_ERROR_IS_FATAL ANY)
if(RPMLINT)
  # Its own settings only: no user's configuration from HOME.
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env "HOME=${WORK_DIR}" "XDG_CONFIG_HOME=${WORK_DIR}" "${RPMLINT}"
            -c "${CONFIG}" "${first}"
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
  if(NOT status EQUAL 0 OR NOT output MATCHES " 0 errors, 0 warnings")
    message(FATAL_ERROR "rpmlint -c ${CONFIG} finds faults in ${first}:\n${output}")
  endif()
endif()
