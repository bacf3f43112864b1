# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
# Read by cpack as it starts each generator (CPACK_PROJECT_CONFIG_FILE), after the build: what
# depends on the package being made. Only the RPM package needs anything here.
if(NOT CPACK_GENERATOR STREQUAL "RPM")
  return()
endif()

if(CPACK_SUITE_RPM_ARCHITECTURE STREQUAL "-")
  message(FATAL_ERROR "${CPACK_SUITE_TARGET} has no RPM architecture in cmake/targets.txt, "
                      "so no RPM package is made for it")
endif()
# CPack makes every package relocatable unless told: the RPM's files are where the distributions
# put them, under /usr.
set(CPACK_PACKAGE_RELOCATABLE OFF)

# The licence of what the package holds, as an SPDX expression: the suite's own and, for static
# programs, that of each runtime component linked into them, from the notices of the build.
set(CPACK_RPM_PACKAGE_LICENSE "${CPACK_SUITE_LICENSE}")
if(NOT CPACK_SUITE_SHARED_RUNTIME)
  if(NOT CPACK_SUITE_COMPONENTS OR NOT EXISTS "${CPACK_SUITE_COMPONENTS}")
    message(
      FATAL_ERROR
        "An RPM package of static programs names the licences of the runtime code "
        "in them, which only a build with SUITE_RUNTIME_NOTICES finds (the " "target preset)")
  endif()
  file(READ "${CPACK_SUITE_COMPONENTS}" components)
  string(JSON runtime GET "${components}" license)
  # AND binds closer than OR.
  if(runtime MATCHES " OR ")
    set(runtime "(${runtime})")
  endif()
  if(NOT runtime STREQUAL "")
    string(APPEND CPACK_RPM_PACKAGE_LICENSE " AND ${runtime}")
  endif()
endif()

# rpmbuild takes the build time and clamps the files' times to SOURCE_DATE_EPOCH, which
# cmake/CPackArchive.cmake's archives take too: the release date where it is unset.
if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(ENV{SOURCE_DATE_EPOCH} "${CPACK_SUITE_RELEASE_EPOCH}")
endif()
