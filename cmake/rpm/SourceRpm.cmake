# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
# Makes a release's source RPM, console_suite-<version>-<release>.src.rpm, the name the binary
# RPM packages' headers give as their Source RPM, from the spec cmake/rpm/console_suite.spec.in:
#
#   cmake -DTREES=<tree>... -DSOURCES=<file>... -DWORK=<folder> -DOUT=<folder> -P SourceRpm.cmake
#
#   TREES    the build trees of the targets that get an RPM package, configured and built
#   SOURCES  the source archive first, then glibc's source packages
#   WORK     a new folder for rpmbuild, whose path holds no space and no "%"
#   OUT      where the source RPM goes
#
# A spec of the suite's own, not CPack's source RPM (CPACK_RPM_PACKAGE_SOURCES): CPack's packs its
# own source archive rather than the release's, holds nothing but it (not glibc's source), and
# its spec builds with `make install` into /usr/local without the target, the notices or the
# strip of the release's packages, so that what it rebuilds is not the release's package.
# rpmbuild makes it reproducible as it makes the binary packages: with their definitions, the
# build time SOURCE_DATE_EPOCH, every file root's and 0644.
cmake_minimum_required(VERSION 3.25)

set(arches "")
set(per_arch "")
foreach(tree IN LISTS TREES)
  # The tree's packaging settings, as cpack reads them.
  include("${tree}/CPackConfig.cmake")
  include("${CMAKE_CURRENT_LIST_DIR}/License.cmake")
  suite_rpm_license(licence "${CPACK_SUITE_LICENSE}" "${CPACK_SUITE_SHARED_RUNTIME}"
                    "${CPACK_SUITE_COMPONENTS}")
  set(arch ${CPACK_RPM_PACKAGE_ARCHITECTURE})
  list(APPEND arches ${arch})
  string(APPEND per_arch "%ifarch ${arch}\nLicense: ${licence}\n"
         "%global suite_target ${CPACK_SUITE_TARGET}\n%endif\n")
endforeach()
list(JOIN arches " " ARCHES)
string(REGEX REPLACE "\n$" "" PER_ARCH "${per_arch}")
set(NAME ${CPACK_RPM_PACKAGE_NAME})
set(VERSION ${CPACK_PACKAGE_VERSION})
set(RELEASE ${CPACK_RPM_PACKAGE_RELEASE})
set(SUMMARY "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}")
set(GROUP "${CPACK_RPM_PACKAGE_GROUP}")
set(VENDOR "${CPACK_PACKAGE_VENDOR}")
set(URL "${CPACK_RPM_PACKAGE_URL}")
set(DESCRIPTION "${CPACK_RPM_PACKAGE_DESCRIPTION}")
set(SPEC_DEFINES "${CPACK_RPM_SPEC_MORE_DEFINE}")
set(EPOCH "$ENV{SOURCE_DATE_EPOCH}")
if(EPOCH STREQUAL "")
  set(EPOCH ${CPACK_SUITE_RELEASE_EPOCH})
endif()
file(READ "${CPACK_RPM_CHANGELOG_FILE}" CHANGELOG)
string(REGEX REPLACE "\n$" "" CHANGELOG "${CHANGELOG}")

# The sources, each a file of 0644 in rpmbuild's folder, whatever the umask.
file(MAKE_DIRECTORY "${WORK}/SOURCES" "${WORK}/SPECS")
set(SOURCE_LINES "")
set(index 0)
foreach(source IN LISTS SOURCES)
  get_filename_component(name "${source}" NAME)
  file(COPY_FILE "${source}" "${WORK}/SOURCES/${name}")
  file(CHMOD "${WORK}/SOURCES/${name}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ
       WORLD_READ)
  if(index EQUAL 0)
    set(name "%{url}/${name}")
  endif()
  string(APPEND SOURCE_LINES "Source${index}: ${name}\n")
  if(index EQUAL 0)
    get_filename_component(SOURCE_NAME "${source}" NAME)
    string(REGEX REPLACE "[.]tar[.]gz$" "" SOURCE_FOLDER "${SOURCE_NAME}")
  endif()
  math(EXPR index "${index} + 1")
endforeach()
string(REGEX REPLACE "\n$" "" SOURCE_TAGS "${SOURCE_LINES}")
set(spec "${WORK}/SPECS/${NAME}.spec")
configure_file("${CMAKE_CURRENT_LIST_DIR}/console_suite.spec.in" "${spec}" @ONLY)
file(CHMOD "${spec}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

find_program(RPMBUILD rpmbuild)
set(ENV{SOURCE_DATE_EPOCH} "${EPOCH}")
execute_process(
  COMMAND "${RPMBUILD}" -bs --define "_topdir ${WORK}" --define "_srcrpmdir ${OUT}" "${spec}"
  RESULT_VARIABLE status
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "rpmbuild -bs could not make the source RPM:\n${output}")
endif()
