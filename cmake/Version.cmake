# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
# The release this version is: project(VERSION) and the newest entry of cmake/debian/changelog,
# which must name that version. Its date is the manual pages' date, and the time of every file
# in a package where SOURCE_DATE_EPOCH is unset: SUITE_RELEASE_DATE (YYYY-MM-DD) and
# SUITE_RELEASE_EPOCH (its midnight, UTC, in seconds).
include(${CMAKE_CURRENT_LIST_DIR}/Changelog.cmake)
set(changelog ${PROJECT_SOURCE_DIR}/cmake/debian/changelog)
suite_read_changelog(${changelog} suite_changelog)
if(NOT suite_changelog_COUNT
   OR NOT suite_changelog_0_PACKAGE STREQUAL "console-suite"
   OR NOT suite_changelog_0_VERSION STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "${changelog}: its newest entry is not for version ${PROJECT_VERSION}, "
                      "the version CMakeLists.txt gives: add one")
endif()
set(day ${suite_changelog_0_DAY})
set(month ${suite_changelog_0_MONTH})
if(day LESS 10)
  set(day 0${day})
endif()
if(month LESS 10)
  set(month 0${month})
endif()
set(SUITE_RELEASE_DATE ${suite_changelog_0_YEAR}-${month}-${day})
math(EXPR SUITE_RELEASE_EPOCH "${suite_changelog_0_DAYS} * 86400")
# The RPM packages' release, the packaging's own revision of the version: the binary packages'
# and the source RPM's names, console_suite-<version>-<release>.<arch>.rpm, hold it.
set(SUITE_RPM_RELEASE 1)
