# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
# Run by CPack (CPACK_POST_BUILD_SCRIPTS) after it made the archive, so that two packs of one
# tree give the same bytes. CMake's gzip writes the time of the pack into the .tar.gz header:
# the archive is compressed again without it (gzip -n). CMake's zip writer records each file's
# inode change time, which no one can set: the .zip is written again from the staged tree by
# Info-ZIP's zip, without those extra fields (-X), the members in name order and, as a zip holds
# local times, TZ=UTC.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(package MATCHES "[.]tar[.]gz$" AND CPACK_SUITE_GZIP)
    execute_process(
      COMMAND "${CPACK_SUITE_GZIP}" -dc "${package}"
      COMMAND "${CPACK_SUITE_GZIP}" -9 -n
      OUTPUT_FILE "${package}.new" COMMAND_ERROR_IS_FATAL ANY)
    file(RENAME "${package}.new" "${package}")
  elseif(package MATCHES "[.]zip$" AND CPACK_SUITE_ZIP)
    get_filename_component(name "${package}" NAME_WLE)
    file(REMOVE "${package}")
    file(
      GLOB_RECURSE members
      LIST_DIRECTORIES false
      RELATIVE "${CPACK_TOPLEVEL_DIRECTORY}"
      "${CPACK_TOPLEVEL_DIRECTORY}/${name}/*")
    list(SORT members)
    list(JOIN members "\n" listing)
    file(WRITE "${CPACK_TOPLEVEL_DIRECTORY}/members.txt" "${listing}\n")
    execute_process(
      COMMAND "${CMAKE_COMMAND}" -E env TZ=UTC "${CPACK_SUITE_ZIP}" -q -X -D -9 "${package}" -@
      WORKING_DIRECTORY "${CPACK_TOPLEVEL_DIRECTORY}"
      INPUT_FILE "${CPACK_TOPLEVEL_DIRECTORY}/members.txt" COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
