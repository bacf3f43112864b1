# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
# Read by cpack as it starts each generator (CPACK_PROJECT_CONFIG_FILE), after the build: what
# depends on the package being made.

# dpkg-shlibdeps reads the symbols files and the libraries' folders of the package's
# architecture, which is this host's unless dpkg's own DEB_HOST_ARCH names another.
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
  set(ENV{DEB_HOST_ARCH} ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE})
endif()
if(NOT CPACK_GENERATOR STREQUAL "RPM")
  return()
endif()

if(CPACK_SUITE_RPM_ARCHITECTURE STREQUAL "-")
  message(FATAL_ERROR "${CPACK_SUITE_TARGET} has no RPM architecture in cmake/targets.txt, "
                      "so no RPM package is made for it")
endif()
# The licences go under /usr/share/licenses, marked %license, once the files are staged.
list(APPEND CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/rpm/Licences.cmake)
# CPack makes every package relocatable unless told: the RPM's files are where the distributions
# put them, under /usr.
set(CPACK_PACKAGE_RELOCATABLE OFF)

# The licence of what the package holds, as an SPDX expression.
include(${CMAKE_CURRENT_LIST_DIR}/rpm/License.cmake)
suite_rpm_license(CPACK_RPM_PACKAGE_LICENSE "${CPACK_SUITE_LICENSE}"
                  "${CPACK_SUITE_SHARED_RUNTIME}" "${CPACK_SUITE_COMPONENTS}")

# rpmbuild takes the build time and clamps the files' times to SOURCE_DATE_EPOCH, which
# cmake/CPackArchive.cmake's archives take too: the release date where it is unset.
if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(ENV{SOURCE_DATE_EPOCH} "${CPACK_SUITE_RELEASE_EPOCH}")
endif()
