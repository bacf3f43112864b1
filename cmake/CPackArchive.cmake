# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
# Run by CPack (CPACK_POST_BUILD_SCRIPTS) after it made each package, binary or source: the one
# place where an archive of the suite is written; an RPM package is rpmbuild's (below). CMake 3.25's CPack records the packer's umask,
# owner and file times, its gzip the time of the pack and its zip each file's inode change time,
# which no one can set; so every package is written again here, from the tree CPack staged, with
# modes 644 and 755, owner root, members in name order and every time SOURCE_DATE_EPOCH (the
# release date where it is unset). Two packs of one tree, by any user, under any umask, in any
# folder, give the same bytes.
set(epoch "$ENV{SOURCE_DATE_EPOCH}")
if(epoch STREQUAL "")
  set(epoch "${CPACK_SUITE_RELEASE_EPOCH}")
endif()
set(clean_env "${CMAKE_COMMAND}" -E env LC_ALL=C TZ=UTC "SOURCE_DATE_EPOCH=${epoch}")

# need(<variable> <tool> <file>): the tool, found when the tree was configured, is needed now.
function(need variable tool file)
  if(NOT ${variable})
    message(FATAL_ERROR "${file} is written by ${tool}, which is not installed: install it and "
                        "configure the build tree again")
  endif()
endfunction()

# normalize(<tree>): the modes and times that depend on nothing but the file.
function(normalize tree)
  execute_process(COMMAND chmod -R u=rwX,go=rX "${tree}" COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${clean_env} find "${tree}" -exec touch -h -d "@${epoch}" {} +
                          COMMAND_ERROR_IS_FATAL ANY)
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(file_name "${package}" NAME)
  # An RPM package is left as rpmbuild wrote it: its header holds the digests of its payload
  # and of itself, and only rpmbuild writes one, so writing it again would be running rpmbuild
  # again. rpmbuild makes it the same bytes itself, from the settings of cmake/Packaging.cmake
  # and cmake/CPackGenerator.cmake: times from SOURCE_DATE_EPOCH, a fixed build host, owner root
  # and the folders' modes in its file list.
  if(package MATCHES "[.]rpm$")
    continue()
  endif()
  string(REGEX REPLACE "[.](tar[.]gz|zip|deb)$" "" folder "${file_name}")
  set(tree "${CPACK_TOPLEVEL_DIRECTORY}/${folder}")
  if(package MATCHES "[.]deb$")
    need(CPACK_SUITE_DPKG_DEB dpkg-deb "${file_name}")
    # The package as CPack built it, control files included, unpacked to be written again.
    set(tree "${CPACK_TOPLEVEL_DIRECTORY}/suite-deb")
    file(REMOVE_RECURSE "${tree}")
    execute_process(COMMAND "${CPACK_SUITE_DPKG_DEB}" --raw-extract "${package}" "${tree}"
                            COMMAND_ERROR_IS_FATAL ANY)
    # CPack adds up the sizes the file system gives the folders: count as dpkg does instead, a
    # KiB rounded up for each file and one for anything else. find lists them from inside the
    # tree, so that its path is never read as a pattern.
    execute_process(
      COMMAND find . -mindepth 1 -path ./DEBIAN -prune -o -printf "%y %s\\n"
      WORKING_DIRECTORY "${tree}"
      OUTPUT_VARIABLE entries COMMAND_ERROR_IS_FATAL ANY)
    string(REPLACE "\n" ";" entries "${entries}")
    set(kib 0)
    foreach(entry IN LISTS entries)
      if(entry MATCHES "^f ([0-9]+)$")
        math(EXPR kib "${kib} + (${CMAKE_MATCH_1} + 1023) / 1024")
      elseif(NOT entry STREQUAL "")
        math(EXPR kib "${kib} + 1")
      endif()
    endforeach()
    file(READ "${tree}/DEBIAN/control" control)
    string(REGEX REPLACE "\nInstalled-Size: [0-9]+\n" "\nInstalled-Size: ${kib}\n" control
                         "${control}")
    file(WRITE "${tree}/DEBIAN/control" "${control}")
    normalize("${tree}")
    execute_process(COMMAND ${clean_env} "${CPACK_SUITE_DPKG_DEB}" --root-owner-group -Zxz --build
                            "${tree}" "${package}" OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    continue()
  endif()
  if(NOT IS_DIRECTORY "${tree}")
    message(FATAL_ERROR "CPack staged no ${tree} for ${file_name}: it must hold one folder")
  endif()
  normalize("${tree}")
  if(package MATCHES "[.]zip$")
    need(CPACK_SUITE_ZIP "Info-ZIP's zip" "${file_name}")
    file(REMOVE "${package}")
    # Info-ZIP's zip, without the extra fields of owners and times (-X), as a zip holds local
    # times in UTC.
    # Listed from CPack's folder, so that its path is never read as a pattern.
    execute_process(
      COMMAND find "${folder}" ! -type d
      WORKING_DIRECTORY "${CPACK_TOPLEVEL_DIRECTORY}"
      OUTPUT_VARIABLE members COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX REPLACE "\n$" "" members "${members}")
    string(REPLACE "\n" ";" members "${members}")
    list(SORT members)
    list(JOIN members "\n" listing)
    file(WRITE "${CPACK_TOPLEVEL_DIRECTORY}/members.txt" "${listing}\n")
    execute_process(
      COMMAND ${clean_env} "${CPACK_SUITE_ZIP}" -q -X -D -9 "${package}" -@
      WORKING_DIRECTORY "${CPACK_TOPLEVEL_DIRECTORY}"
      INPUT_FILE "${CPACK_TOPLEVEL_DIRECTORY}/members.txt" COMMAND_ERROR_IS_FATAL ANY)
  else()
    need(CPACK_SUITE_TAR "GNU tar" "${file_name}")
    need(CPACK_SUITE_GZIP gzip "${file_name}")
    execute_process(
      COMMAND ${clean_env} "${CPACK_SUITE_TAR}" -C "${CPACK_TOPLEVEL_DIRECTORY}" --sort=name
              --format=gnu --owner=0 --group=0 --numeric-owner "--mtime=@${epoch}" -cf - "${folder}"
      COMMAND "${CPACK_SUITE_GZIP}" -9 -n
      OUTPUT_FILE "${package}" COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
