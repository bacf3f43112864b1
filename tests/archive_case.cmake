# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
# Packs the build tree as `cpack` in it does, twice, under umask 022 and under umask 077, each into
# a folder of its own; both must give the same bytes, and the archive must pass
# tools/check_archive.py.
#
#   BUILD_DIR  the build tree
#   WORK_DIR   the case's folder, made anew
#   CPACK      cpack
#   PYTHON     python3
#   CHECK      tools/check_archive.py
#   PROGRAMS   programs/, whose folders name the programs
#   SHARED     ON where the programs link the shared runtimes

cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK_DIR}")
set(archives "")
foreach(umask IN ITEMS 022 077)
  execute_process(
    COMMAND sh -c "umask ${umask} && exec \"$@\"" sh "${CPACK}" --config
            "${BUILD_DIR}/CPackConfig.cmake" -B "${WORK_DIR}/${umask}"
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cpack under umask ${umask} failed:\n${output}")
  endif()
  file(GLOB made "${WORK_DIR}/${umask}/*.tar.gz" "${WORK_DIR}/${umask}/*.zip")
  list(LENGTH made count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "cpack under umask ${umask} made ${count} archives, not one: ${made}")
  endif()
  list(APPEND archives ${made})
endforeach()
list(GET archives 0 first)
list(GET archives 1 second)
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${first}" "${second}"
                RESULT_VARIABLE differ)
if(differ)
  message(FATAL_ERROR "cpack under umask 022 and 077 gives other bytes: ${first} ${second}")
endif()

set(options --programs "${PROGRAMS}")
if(SHARED)
  list(APPEND options --shared-runtime)
endif()
execute_process(COMMAND "${PYTHON}" "${CHECK}" ${options} "${first}" COMMAND_ERROR_IS_FATAL ANY)
