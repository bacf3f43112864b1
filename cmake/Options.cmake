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
option(SUITE_SHARED_RUNTIME "Link the C and C++ runtimes as shared libraries instead of statically"
       OFF)
option(SUITE_STARTUP_ORDER "Link the static programs with their start-up code in the first pages"
       ON)
option(SUITE_BUILD_TESTS "Build the tests" ${PROJECT_IS_TOP_LEVEL})
# The checks of the build itself, the tools and the sources' form need running once, on the host,
# not again in every configuration that builds the programs another way.
cmake_dependent_option(
  SUITE_TEST_TOOLS "Also test the build's own checks, the release tools and the sources' form" ON
  "SUITE_BUILD_TESTS;NOT CMAKE_CROSSCOMPILING;NOT SUITE_TARGET" OFF)
option(SUITE_INSTALL_DOCS "Install the README, the licence and the manual pages"
       ${PROJECT_IS_TOP_LEVEL})
option(SUITE_DEBIAN_PACKAGE "Lay out the documentation as a Debian package wants it" OFF)
# Statically linked programs carry their runtimes' code, so an archive made for others carries
# its notices. Finding them needs Debian's packaging tools, so only the builds that make such an
# archive (the target preset, tools/release) turn them on.
cmake_dependent_option(
  SUITE_RUNTIME_NOTICES
  "Find the runtime code linked into the programs and ship its licences and an SBOM (Debian's dpkg)"
  OFF
  "PROJECT_IS_TOP_LEVEL;SUITE_INSTALL_DOCS;NOT SUITE_SHARED_RUNTIME;NOT SUITE_DEBIAN_PACKAGE"
  OFF)
set(SUITE_TEST_PROGRAMS_DIR
    ""
    CACHE PATH
          "Test the programs installed in this folder (such as /usr/bin) instead of those built")
set(SUITE_WARNING_FLAGS
    -Wall -Wextra -Wpedantic -Wconversion -Wshadow
    CACHE STRING "Warnings for GCC and Clang, given before CMAKE_CXX_FLAGS, which can undo them")

if(PROJECT_IS_TOP_LEVEL)
  # Position-dependent code starts faster: a static non-PIE program has nothing to relocate.
  set(CMAKE_POSITION_INDEPENDENT_CODE
      OFF
      CACHE BOOL "Build position-independent code and executables")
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
