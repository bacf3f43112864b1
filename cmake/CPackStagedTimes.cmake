# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
# Run by CPack (CPACK_PRE_BUILD_SCRIPTS) on the staged tree, before it packs it. CPack records
# each file's time, and the install gives the folders and the stripped programs the time it ran:
# two packs of one tree would differ. Every staged file gets SOURCE_DATE_EPOCH instead, or the
# release date where it is unset. CMake has no command that sets a file's time, so touch does.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(time "@$ENV{SOURCE_DATE_EPOCH}")
else()
  set(time "${CPACK_SUITE_RELEASE_DATE} 00:00:00 UTC")
endif()
execute_process(COMMAND find "${CPACK_TEMPORARY_DIRECTORY}" -exec touch -h -d "${time}" {} +
                        COMMAND_ERROR_IS_FATAL ANY)
