# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
# Packs the build tree twice: as `cpack` in it does, under umask 022, into the tree itself, where
# the archive and its SBOM are then found; and under umask 077 into a folder of the case's own.
# Both must give the same bytes, and the archive must pass tools/check_archive.py.
#
#   BUILD_DIR  the build tree
#   WORK_DIR   the case's folder, made anew
#   CPACK      cpack
#   PYTHON     python3
#   CHECK      tools/check_archive.py
#   PROGRAMS   programs/, whose folders name the programs
#   SHARED     ON where the programs link the shared runtimes
#   MARKED     ON where the archive must say it is not for distribution (its glibc's source is
#              carried by no release), OFF where it must not
#   GLIBC_ARCH the Debian architecture whose libc6-dev (multiarch) the SBOM must name as the glibc
#              linked; empty: not checked

cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK_DIR}")
# The archive's name, as the tree's CPack configuration gives it.
include("${BUILD_DIR}/CPackConfig.cmake")
if(CPACK_GENERATOR STREQUAL "ZIP")
  set(archive_name "${CPACK_PACKAGE_FILE_NAME}.zip")
else()
  set(archive_name "${CPACK_PACKAGE_FILE_NAME}.tar.gz")
endif()
include("${CMAKE_CURRENT_LIST_DIR}/pack_twice.cmake")
suite_pack_twice(first cpack "${archive_name}")

set(options --programs "${PROGRAMS}")
if(SHARED)
  list(APPEND options --shared-runtime)
endif()
execute_process(COMMAND "${PYTHON}" "${CHECK}" ${options} "${first}" COMMAND_ERROR_IS_FATAL ANY)

# Whether the archive says it is not for distribution: exactly where its glibc's source is carried
# by no release.
execute_process(COMMAND tar -tzf "${first}" OUTPUT_VARIABLE members COMMAND_ERROR_IS_FATAL ANY)
string(FIND "${members}" "/share/doc/console_suite/NOT-FOR-DISTRIBUTION\n" at)
if(MARKED AND at EQUAL -1)
  message(FATAL_ERROR "${archive_name} lacks share/doc/console_suite/NOT-FOR-DISTRIBUTION")
elseif(NOT MARKED AND NOT at EQUAL -1)
  message(FATAL_ERROR "${archive_name} holds share/doc/console_suite/NOT-FOR-DISTRIBUTION, "
                      "but its glibc's source is carried")
endif()

# A cross target of Debian's official architectures links libc6-dev:<arch>'s glibc, not its cross
# toolchain package's: the SBOM beside the archive says which the links took.
if(GLIBC_ARCH)
  string(REGEX REPLACE "\\.tar\\.gz$" ".cdx.json" sbom "${first}")
  file(READ "${sbom}" text)
  if(NOT text MATCHES "\"purl\": \"pkg:deb/debian/libc6-dev@[^\"?]+\\?arch=${GLIBC_ARCH}\"")
    message(FATAL_ERROR "${sbom} names no libc6-dev:${GLIBC_ARCH}: the programs link another glibc")
  endif()
endif()
