# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
# What a user or packager may set, in the cache. As a subproject the suite builds its programs
# and adds nothing else unless asked.
include(CMakeDependentOption)

set(SUITE_TARGET
    ""
    CACHE
      STRING
      "The target of cmake/targets.txt being built, for cmake/toolchains/target.cmake; empty: this host"
)
option(SUITE_DEBIAN_PACKAGE
       "Make a Debian package: shared runtimes, PIE and the documentation as Debian lays it out"
       OFF)
set(SUITE_DEBIAN_RUNTIMES
    ""
    CACHE
      PATH
      "The target architecture's runtime packages, unpacked by tools/debian_runtimes.py, whose symbols files give the Debian package's Depends; empty: those dpkg has installed"
)
# A Debian package links Debian's shared runtimes, whose programs are PIE.
option(SUITE_SHARED_RUNTIME "Link the C and C++ runtimes as shared libraries instead of statically"
       ${SUITE_DEBIAN_PACKAGE})
option(SUITE_STARTUP_ORDER "Link the static programs with their start-up code in the first pages"
       ON)
# BUILD_TESTING is the switch distributions' build helpers give (debhelper's nocheck, say).
set(suite_tests_default ${PROJECT_IS_TOP_LEVEL})
if(DEFINED BUILD_TESTING AND NOT BUILD_TESTING)
  set(suite_tests_default OFF)
endif()
option(SUITE_BUILD_TESTS "Build the tests" ${suite_tests_default})
# The tests of the release tools, the checkers and the sources' form are a developer's: they need
# tools a person building from source lacks (the dev preset turns them on), and run once, on the
# host, not in every configuration that builds the programs another way.
cmake_dependent_option(
  SUITE_DEVELOPER_MODE
  "Also test the release tools, the checkers and the sources' form (the dev preset)" OFF
  "SUITE_BUILD_TESTS;NOT CMAKE_CROSSCOMPILING;NOT SUITE_TARGET" OFF)
option(SUITE_INSTALL_DOCS "Install the README, the licence and the manual pages"
       ${PROJECT_IS_TOP_LEVEL})
# Statically linked programs carry their runtimes' code, so an archive made for others carries
# its notices. Finding them needs Debian's packaging tools, so only the builds that make such an
# archive (the target preset, tools/release) turn them on.
cmake_dependent_option(
  SUITE_RUNTIME_NOTICES
  "Find the runtime code linked into the programs and ship its licences and an SBOM (Debian's dpkg)"
  OFF
  "PROJECT_IS_TOP_LEVEL;SUITE_INSTALL_DOCS;NOT SUITE_SHARED_RUNTIME;NOT SUITE_DEBIAN_PACKAGE"
  OFF)
# The notices look up the runtime packages with apt-cache, which builds its package cache anew at
# every call where the machine keeps none (as Debian's container images do): seconds a build.
set(SUITE_APT_CACHE
    ""
    CACHE
      PATH
      "A folder for the notices' apt-cache to keep its package cache in, for the trees that share it"
)
# The notices read GCC's and glibc's licences from their source tarballs, indexed once in this
# folder; empty: ${XDG_CACHE_HOME:-~/.cache}/console_suite/source-licences of the build's user.
set(SUITE_SOURCE_INDEX_CACHE
    ""
    CACHE
      PATH
      "A folder for the notices' index of GCC's and glibc's sources, for the trees that share it")
# Windows programs signed with Authenticode as they are installed, so that the archive, its SBOM
# and the installer hold the signed programs.
set(SUITE_AUTHENTICODE_CERT
    ""
    CACHE FILEPATH
          "Sign the installed Windows programs with this PEM certificate (chain), by osslsigncode")
set(SUITE_AUTHENTICODE_KEY
    ""
    CACHE FILEPATH "The unencrypted PEM private key of SUITE_AUTHENTICODE_CERT")
set(SUITE_TEST_PROGRAMS_DIR
    ""
    CACHE PATH
          "Test the programs installed in this folder (such as /usr/bin) instead of those built")
set(SUITE_WARNING_FLAGS
    -Wall -Wextra -Wpedantic -Wconversion -Wshadow
    CACHE STRING "Warnings for GCC and Clang, given before CMAKE_CXX_FLAGS, which can undo them")

if(PROJECT_IS_TOP_LEVEL)
  # Position-dependent code starts faster: a static non-PIE program has nothing to relocate. A
  # program linked against the shared runtimes is loaded by the dynamic loader anyway, and PIE, as
  # the distributions' compilers make it by default.
  set(CMAKE_POSITION_INDEPENDENT_CODE
      ${SUITE_SHARED_RUNTIME}
      CACHE BOOL "Build position-independent code and executables")
  # Debian's documentation folder is named after the package, which cannot hold an underscore.
  if(SUITE_DEBIAN_PACKAGE)
    set(CMAKE_INSTALL_DOCDIR
        share/doc/console-suite
        CACHE PATH "Documentation root (DATAROOTDIR/doc/console-suite)")
  endif()
  set(CMAKE_CXX_STANDARD
      17
      CACHE STRING "The C++ standard; the programs need C++17 or later")
  # An empty one would leave the standard to the compiler.
  if(NOT CMAKE_CXX_STANDARD MATCHES "^[0-9]+$")
    message(
      FATAL_ERROR "CMAKE_CXX_STANDARD '${CMAKE_CXX_STANDARD}' is not a C++ standard such as 17 "
                  "(the compiler presets take it from SUITE_CXX_STANDARD)")
  elseif(CMAKE_CXX_STANDARD MATCHES "^0*(98|11|14)$")
    # cxx_std_17 would quietly build C++17 instead.
    message(
      FATAL_ERROR "CMAKE_CXX_STANDARD is ${CMAKE_CXX_STANDARD}: the programs need C++17 or later")
  endif()
  set(CMAKE_CXX_EXTENSIONS
      OFF
      CACHE BOOL "Compile with the compiler's extensions of the C++ standard")
  get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
  # Release where none was given; a given one, even empty or None, is kept.
  if(NOT multi_config AND suite_build_type_unset)
    set(CMAKE_BUILD_TYPE
        Release
        CACHE STRING "The build type" FORCE)
  endif()
endif()
