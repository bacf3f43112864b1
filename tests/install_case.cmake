# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
# Installs the build tree as a packager does, into a staging folder (DESTDIR) with --strip, and
# looks at what a user then has: each program in the programs' folder writes exactly its expected
# output, with nothing on standard error and status 0, and, with the documentation, each has its
# manual page and the README is in the documentation folder. The folders are the configured ones,
# whatever a packager set them to.
#
#   BUILD_DIR  the build tree
#   WORK_DIR   the case's folder, made anew
#   PROGRAMS   programs/, whose folders name the programs and hold their expected output
#   SUFFIX     the programs' file name suffix
#   BINDIR, MANDIR, DOCDIR
#              the install folders, absolute (GNUInstallDirs' CMAKE_INSTALL_FULL_*)
#   DOCS       ON where the documentation and manual pages are installed

cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK_DIR}")
set(stage "${WORK_DIR}/stage")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env "DESTDIR=${stage}" "${CMAKE_COMMAND}" --install "${BUILD_DIR}"
          --strip
  RESULT_VARIABLE status
  OUTPUT_QUIET
  ERROR_VARIABLE error)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install ${BUILD_DIR} --strip failed (${status}):\n${error}")
endif()

set(failures "")
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/ListFolder.cmake")
suite_list_folder(entries "${PROGRAMS}")
foreach(name IN LISTS entries)
  set(folder "${PROGRAMS}/${name}")
  string(FIND "${name}" "/" slash)
  if(NOT slash EQUAL -1 OR NOT IS_DIRECTORY "${folder}")
    continue()
  endif()
  set(program "${stage}${BINDIR}/${name}${SUFFIX}")
  if(NOT EXISTS "${program}")
    string(APPEND failures "  ${name}: not installed as ${program}\n")
    continue()
  endif()
  execute_process(
    COMMAND "${program}"
    INPUT_FILE /dev/null
    RESULT_VARIABLE status
    OUTPUT_VARIABLE stdout
    ERROR_VARIABLE stderr)
  file(READ "${folder}/expected.out" expected)
  if(NOT status EQUAL 0
     OR NOT stderr STREQUAL ""
     OR NOT stdout STREQUAL expected)
    string(APPEND failures "  ${program}: status ${status}, standard output '${stdout}' "
           "(expected '${expected}'), standard error '${stderr}'\n")
  endif()
  if(DOCS AND NOT EXISTS "${stage}${MANDIR}/man1/${name}.1.gz")
    string(APPEND failures "  ${name}: no manual page ${stage}${MANDIR}/man1/${name}.1.gz\n")
  endif()
endforeach()
if(DOCS AND NOT EXISTS "${stage}${DOCDIR}/README.md")
  string(APPEND failures "  no README.md in ${stage}${DOCDIR}\n")
endif()
if(failures)
  message(FATAL_ERROR "What the install gives:\n${failures}")
endif()
