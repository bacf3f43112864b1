# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
# `cpack` in a build tree: an archive of the programs and their documentation (.tar.gz, or .zip
# for Windows), or with SUITE_DEBIAN_PACKAGE the Debian package; `cpack -G RPM` (the rpm package
# preset): the RPM package; `cpack --config CPackSourceConfig.cmake` (the package_source target):
# the source archive.

# suite_wrap(<out_var> <text>): the text in lines of at most 72 characters, broken at spaces.
function(suite_wrap out_var text)
  string(REPLACE " " ";" words "${text}")
  set(wrapped "")
  set(line "")
  foreach(word IN LISTS words)
    string(LENGTH "${line} ${word}" length)
    if(line STREQUAL "")
      set(line "${word}")
    elseif(length GREATER 72)
      string(APPEND wrapped "${line}\n")
      set(line "${word}")
    else()
      string(APPEND line " ${word}")
    endif()
  endforeach()
  set(${out_var}
      "${wrapped}${line}"
      PARENT_SCOPE)
endfunction()

set(CPACK_PACKAGE_VENDOR "the console_suite developers")
set(CPACK_PACKAGE_CONTACT "console_suite developers <console-suite@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# Debian and rpm show the description as it stands: lines of at most 72 characters here. The
# programs are named from their list.
list(JOIN SUITE_PROGRAMS ", " names)
string(REGEX REPLACE ", ([^,]*)$" " and \\1" names "${names}")
suite_wrap(
  first
  "Small console programs, each of which writes a fixed short text to standard output, or nothing, and exits: ${names}."
)
suite_wrap(
  second
  "They ignore their arguments, standard input and environment, and write numbers the same way in every locale. A program that cannot write or close its standard output (a full disk, an exceeded quota, a closed descriptor) says so in one line on standard error and exits with status 1."
)
set(CPACK_PACKAGE_DESCRIPTION "${first}\n\n${second}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES TRUE)
# Installed folders get the same modes whatever the umask of whoever packs.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                                GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Every package is written again by cmake/CPackArchive.cmake, with the tools found here.
list(APPEND CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/CPackArchive.cmake)
set(CPACK_SUITE_RELEASE_EPOCH ${SUITE_RELEASE_EPOCH})
find_program(SUITE_TAR_EXECUTABLE NAMES gtar tar)
find_program(GZIP_EXECUTABLE gzip)
set(CPACK_SUITE_TAR ${SUITE_TAR_EXECUTABLE})
set(CPACK_SUITE_GZIP ${GZIP_EXECUTABLE})
if(SUITE_DEBIAN_PACKAGE)
  set(CPACK_GENERATOR DEB)
  # Debian's names cannot hold an underscore.
  set(CPACK_DEBIAN_PACKAGE_NAME console-suite)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  find_program(SUITE_DPKG_DEB_EXECUTABLE dpkg-deb)
  set(CPACK_SUITE_DPKG_DEB ${SUITE_DPKG_DEB_EXECUTABLE})
  # A target's package is of its Debian architecture; without a target, of this host's (CPack's).
  if(SUITE_TARGET)
    if(SUITE_TARGET_DEBIAN STREQUAL "-")
      message(FATAL_ERROR "${SUITE_TARGET} names no Debian architecture in cmake/targets.txt, "
                          "so no Debian package is made for it")
    endif()
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${SUITE_TARGET_DEBIAN})
  endif()
  # dpkg-shlibdeps finds the package and symbols file of each library a program needs from the
  # dpkg database, by the library's path on this machine, which is empty for an architecture
  # whose runtimes multiarch cannot install here (a libc6 of another version than the host's).
  # Another root's database (--admindir, DPKG_ROOT) does not help: the library is found under
  # the root's path, which no database lists. What does: the architecture's runtime packages
  # unpacked as package build trees (tools/debian_runtimes.py unpack), whose folders of libraries
  # are given as -l (CPack's private folders): a library found in a tree with a DEBIAN folder
  # takes its dependency from that tree's own symbols file, the package's as Debian ships it.
  if(SUITE_DEBIAN_RUNTIMES)
    file(STRINGS ${SUITE_DEBIAN_RUNTIMES}/library-dirs CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS)
    if(NOT CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS)
      message(FATAL_ERROR "SUITE_DEBIAN_RUNTIMES: ${SUITE_DEBIAN_RUNTIMES}/library-dirs names "
                          "no folder (tools/debian_runtimes.py unpack writes it)")
    endif()
  endif()
elseif(WIN32)
  set(CPACK_GENERATOR ZIP)
  find_program(SUITE_ZIP_EXECUTABLE zip)
  set(CPACK_SUITE_ZIP ${SUITE_ZIP_EXECUTABLE})
else()
  set(CPACK_GENERATOR TGZ)
endif()
# The RPM package, `cpack -G RPM` in a target's tree: the self-contained programs and what the
# archive holds, under /usr, for the RPM architecture the target's line of cmake/targets.txt
# names. Its name is the project's, as its documentation folder is.
set(CPACK_RPM_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_RELEASE ${SUITE_RPM_RELEASE})
set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
# The domain of the contact address.
set(CPACK_RPM_PACKAGE_URL "https://example.org/console_suite")
# The traditional group of programs that write text; rpm 4.18 drops its default, Unspecified.
set(CPACK_RPM_PACKAGE_GROUP Applications/Text)
# rpm 4.14 (RHEL 8, openSUSE Leap 15) reads xz, not zstd, rpm 4.18's default elsewhere.
set(CPACK_RPM_COMPRESSION_TYPE xz)
set(CPACK_RPM_PACKAGE_RELOCATABLE OFF)
# The folders every distribution's filesystem package owns; the package owns its own below them.
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION /usr/share/man /usr/share/man/man1
                                                  /usr/share/licenses)
# The folders it owns are 0755 whatever the umask of whoever packs; the files' modes are the
# install rules'.
set(CPACK_RPM_DEFAULT_DIR_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                      WORLD_READ WORLD_EXECUTE)
# rpmbuild, as the RPM distributions configure it, would strip the programs with this host's
# strip, which cannot read another architecture's, remove their notes, compress what is
# compressed, and make debug information packages and /usr/lib/.build-id links: CPack has
# stripped them with the target's strip already, and the archive's programs are the same bytes.
# The package is the same bytes from any build: the build host, the build time and every file's
# time are SOURCE_DATE_EPOCH's (cmake/CPackGenerator.cmake sets it where it is unset), and its
# scratch files stay in CPack's folder.
string(
  CONCAT CPACK_RPM_SPEC_MORE_DEFINE
         "%define __os_install_post %{nil}\n"
         "%define debug_package %{nil}\n"
         "%define _build_id_links none\n"
         "%define _buildhost reproducible\n"
         "%define use_source_date_epoch_as_buildtime 1\n"
         "%define clamp_mtime_to_source_date_epoch 1\n"
         "%define _tmppath %{_topdir}/tmp\n"
         "%define packager ${CPACK_PACKAGE_CONTACT}")
# The changelog, from cmake/debian/changelog's entries.
include(${CMAKE_CURRENT_LIST_DIR}/RpmChangelog.cmake)
suite_rpm_changelog(${PROJECT_SOURCE_DIR}/cmake/debian/changelog
                    ${PROJECT_BINARY_DIR}/rpm/changelog ${CPACK_RPM_PACKAGE_RELEASE})
set(CPACK_RPM_CHANGELOG_FILE ${PROJECT_BINARY_DIR}/rpm/changelog)
# The target's RPM architecture, "-" for none; without a target, CPack's: this host's.
if(SUITE_TARGET)
  set(CPACK_SUITE_RPM_ARCHITECTURE ${SUITE_TARGET_RPM})
  if(NOT SUITE_TARGET_RPM STREQUAL "-")
    set(CPACK_RPM_PACKAGE_ARCHITECTURE ${SUITE_TARGET_RPM})
  endif()
endif()
set(CPACK_SUITE_TARGET "${SUITE_TARGET}")
set(CPACK_SUITE_SHARED_RUNTIME ${SUITE_SHARED_RUNTIME})
set(CPACK_SUITE_LICENSE MIT)
if(SUITE_RUNTIME_NOTICES)
  set(CPACK_SUITE_COMPONENTS ${SUITE_LINK_RECORDS_DIR}/components.json)
endif()
# What depends on the generator, read by cpack as it starts each.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/CPackGenerator.cmake)

# What the archive and its SBOM are named after: the target, or this host.
if(SUITE_TARGET)
  set(SUITE_PACKAGE_TARGET ${SUITE_TARGET})
else()
  set(SUITE_PACKAGE_TARGET ${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR})
endif()
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-${SUITE_PACKAGE_TARGET})

# The source archive holds the source folder as it is, but not the repository, nor a build tree
# in the source folder, nor the SBOM validator's npm packages, nor what those hold. CPack cannot
# tell tracked files from others: tools/release makes the release's source archive with git
# archive instead.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-Source)
set(CPACK_VERBATIM_VARIABLES TRUE)
set(CPACK_SOURCE_IGNORE_FILES "/\\.git/" "/\\.git$" "/__pycache__/")
foreach(tree IN ITEMS "${PROJECT_SOURCE_DIR}/build" "${PROJECT_BINARY_DIR}"
                      "${PROJECT_SOURCE_DIR}/tools/sbom/node_modules")
  # CPack takes only regular expressions here: every character CMake's expressions read is
  # escaped, so the path matches itself alone.
  string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\1" tree_pattern "${tree}")
  list(APPEND CPACK_SOURCE_IGNORE_FILES "^${tree_pattern}/")
endforeach()

# Before the SBOM's install script, which hashes the signed programs.
include(${CMAKE_CURRENT_LIST_DIR}/Authenticode.cmake)
if(SUITE_RUNTIME_NOTICES)
  include(${CMAKE_CURRENT_LIST_DIR}/RuntimeNotices.cmake)
endif()
include(CPack)
