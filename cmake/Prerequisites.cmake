# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
# What a configuration needs beyond CMake, a build tool and a compiler, checked before anything is
# built and said in one line that names the Debian package. The plain build needs none of it.
# (The third-party notices check their own needs: cmake/RuntimeNotices.cmake.)

# suite_find_python3(): PYTHON3_EXECUTABLE in the cache, found as any tool, and SUITE_PYTHON3,
# the interpreter it runs, empty where there is none. The build runs that one: a shim on PATH
# (pyenv's) looks the interpreter up again at every start, a fifth of a second each, a dozen
# starts a build, and in a folder of its own choosing may find another.
function(suite_find_python3)
  find_program(PYTHON3_EXECUTABLE python3)
  set(interpreter "")
  if(PYTHON3_EXECUTABLE)
    execute_process(
      COMMAND "${PYTHON3_EXECUTABLE}" -c "import sys; print(sys.executable)"
      OUTPUT_VARIABLE interpreter
      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
      RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR NOT IS_ABSOLUTE "${interpreter}")
      set(interpreter "${PYTHON3_EXECUTABLE}")
    endif()
  endif()
  set(SUITE_PYTHON3
      "${interpreter}"
      PARENT_SCOPE)
endfunction()

# suite_require(<what> <tool>:<package>...): finds each tool, as <TOOL>_EXECUTABLE in the cache
# (PYTHON3_EXECUTABLE, CLANG_FORMAT_EXECUTABLE, ...), and fails in one line naming those missing
# and the Debian packages that give them.
function(suite_require what)
  set(missing_tools "")
  set(missing_packages "")
  foreach(tool_package IN LISTS ARGN)
    string(REPLACE ":" ";" tool_package ${tool_package})
    list(GET tool_package 0 tool)
    list(GET tool_package 1 package)
    string(MAKE_C_IDENTIFIER "${tool}" variable)
    string(TOUPPER "${variable}_EXECUTABLE" variable)
    find_program(${variable} ${tool})
    if(NOT ${variable})
      list(APPEND missing_tools ${tool})
      list(APPEND missing_packages ${package})
    endif()
  endforeach()
  if(missing_tools)
    list(REMOVE_DUPLICATES missing_packages)
    list(JOIN missing_tools ", " missing_tools)
    list(JOIN missing_packages " " missing_packages)
    message(FATAL_ERROR "${what} needs ${missing_tools}: apt-get install ${missing_packages}")
  endif()
endfunction()

# A clang-tidy that is not installed would fail every compile, naming no package.
if(CMAKE_CXX_CLANG_TIDY)
  list(GET CMAKE_CXX_CLANG_TIDY 0 tidy)
  find_program(tidy_path "${tidy}" NO_CACHE)
  if(NOT tidy_path)
    get_filename_component(package "${tidy}" NAME)
    if(NOT package MATCHES "^clang-tidy(-[0-9]+)?$")
      set(package clang-tidy)
    endif()
    message(FATAL_ERROR "CMAKE_CXX_CLANG_TIDY names ${tidy}, which is not installed: "
                        "apt-get install ${package}")
  endif()
endif()

# The sanitizers link runtime libraries of their own, which Debian packages apart from clang.
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=")
  include(CheckCXXSourceCompiles)
  check_cxx_source_compiles("int main() { return 0; }" SUITE_SANITIZERS_LINK)
  if(NOT SUITE_SANITIZERS_LINK)
    string(REGEX MATCH "^[0-9]+" major "${CMAKE_CXX_COMPILER_VERSION}")
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      # Debian's clang 13 and 15 keep them in libclang-common-*-dev, the others in libclang-rt.
      if(major EQUAL 13 OR major EQUAL 15)
        set(package libclang-common-${major}-dev)
      else()
        set(package libclang-rt-${major}-dev)
      endif()
    else()
      set(package "libgcc-${major}-dev")
    endif()
    message(FATAL_ERROR "The sanitizers' runtime libraries do not link (${CMAKE_CXX_FLAGS}): "
                        "apt-get install ${package}")
  endif()
endif()

# CPack's Debian generator finds the programs with file and their dependencies with
# dpkg-shlibdeps, and packs with dpkg-deb; without them it fails only once everything is built.
if(SUITE_DEBIAN_PACKAGE AND PROJECT_IS_TOP_LEVEL)
  suite_require("The Debian package" file:file dpkg-shlibdeps:dpkg-dev dpkg-deb:dpkg)
endif()

# The developer tests' tools: the developer mode needs them all. Without it, a test that needs a
# missing tool is skipped.
if(SUITE_DEVELOPER_MODE)
  suite_require(
    "The developer mode (the dev preset)"
    python3:python3
    git:git
    perl:perl
    strace:strace
    groff:groff
    man:man-db
    node:nodejs
    rpmbuild:rpm
    rpmsign:rpm
    gpg:gnupg
    gpgv:gpgv
    dpkg-buildflags:dpkg-dev
    flock:util-linux
    reuse:reuse
    clang-format:clang-format
    cmake-format:cmake-format
    shellcheck:shellcheck
    black:black
    flake8:flake8)
endif()
