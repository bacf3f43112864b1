# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
# What goes beside the programs: the README, the licence and, on Unix, the manual pages. A Debian
# package takes the licence as its copyright file and carries its changelog.

install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# A WebAssembly module needs a runtime: the launcher for Node goes with them. Not in bin/, which
# holds the programs, each of them in the SBOM.
if(CMAKE_SYSTEM_NAME STREQUAL "WASI")
  install(FILES ${PROJECT_SOURCE_DIR}/support/wasi-run.mjs
          DESTINATION ${CMAKE_INSTALL_DATADIR}/${PROJECT_NAME})
endif()

find_program(GZIP_EXECUTABLE gzip REQUIRED)
# suite_gzip(<file> <output>): <output>, in the current build folder, is <file> compressed without
# a name or a time stamp, so that every build gives the same bytes.
function(suite_gzip file output)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${GZIP_EXECUTABLE} -9 -n -c ${file} > ${output}
    DEPENDS ${file}
    VERBATIM)
endfunction()

if(SUITE_DEBIAN_PACKAGE)
  # The licence, indented as a copyright file's License field wants it; "." stands for a blank line.
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE SUITE_LICENSE_TEXT)
  string(REGEX REPLACE "\n+$" "" SUITE_LICENSE_TEXT "${SUITE_LICENSE_TEXT}")
  string(REPLACE "\n\n" "\n.\n" SUITE_LICENSE_TEXT "${SUITE_LICENSE_TEXT}")
  string(REPLACE "\n" "\n " SUITE_LICENSE_TEXT " ${SUITE_LICENSE_TEXT}")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/copyright.in copyright @ONLY)

  suite_gzip(${PROJECT_SOURCE_DIR}/cmake/debian/changelog changelog.gz)
  add_custom_target(suite_changelog ALL DEPENDS changelog.gz)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
else()
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# Static programs carry their runtimes' code, whose licences ask for notices that only a build
# with SUITE_RUNTIME_NOTICES finds (cmake/RuntimeNotices.cmake): without them, the documentation
# says so, and that what is packed from it is not for others.
if(NOT SUITE_SHARED_RUNTIME AND NOT SUITE_RUNTIME_NOTICES)
  file(
    WRITE ${CMAKE_CURRENT_BINARY_DIR}/third-party-missing/README
    "Third-party code in these programs: NOTICES MISSING\n"
    "\n"
    "The programs are linked statically and carry parts of their runtime libraries (the C and\n"
    "C++ runtimes), whose licences ask for their notices to go with them. This build was made\n"
    "without them (SUITE_RUNTIME_NOTICES=OFF), so nothing packed from it may be given to others.\n"
    "A release, or the target preset, finds and ships them.\n")
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/third-party-missing/README
          DESTINATION ${CMAKE_INSTALL_DOCDIR}/third-party)
endif()

# Statically linked with glibc: where its source is, and how to link the programs with another.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT SUITE_SHARED_RUNTIME)
  if(SUITE_TARGET)
    set(preset target)
    set(SUITE_RELINK_FOLDER build/${SUITE_TARGET})
    set(env "SUITE_TARGET=${SUITE_TARGET} ")
  else()
    set(preset default)
    set(SUITE_RELINK_FOLDER build/default)
    set(env "")
  endif()
  # A cross target takes its glibc from SUITE_GLIBC_DIR (cmake/toolchains/glibc.cmake), the host's
  # compiler from the linker's search path, where LIB comes first. LIB holds static libraries
  # alone, so CMake's own checks link statically too, as the programs do.
  set(glibc "-DCMAKE_EXE_LINKER_FLAGS=\"-static -B$LIB -L$LIB\"")
  if(DEFINED SUITE_GLIBC_UNDISTRIBUTABLE)
    set(glibc "-DSUITE_GLIBC_DIR=$LIB -DCMAKE_EXE_LINKER_FLAGS=-static")
  endif()
  string(
    CONCAT SUITE_RELINK_COMMANDS
           "    ${env}cmake --preset ${preset} ${glibc} -DSUITE_RUNTIME_NOTICES=OFF\n"
           "    ${env}cmake --build --preset ${preset}\n"
           "    ${env}ctest --preset ${preset}\n"
           "    cd ${SUITE_RELINK_FOLDER} && cpack")
  if(SUITE_GLIBC_UNDISTRIBUTABLE)
    string(CONCAT SUITE_GLIBC_SOURCE_WHERE "Nowhere: these programs are not for distribution.\n"
                  "${SUITE_GLIBC_UNDISTRIBUTABLE}")
  else()
    # Where the release carries it: glibc-source-carried.txt.in.
    file(READ ${CMAKE_CURRENT_LIST_DIR}/glibc-source-carried.txt.in carried)
    string(CONFIGURE "${carried}" SUITE_GLIBC_SOURCE_WHERE @ONLY)
    string(REGEX REPLACE "\n$" "" SUITE_GLIBC_SOURCE_WHERE "${SUITE_GLIBC_SOURCE_WHERE}")
  endif()
  configure_file(${CMAKE_CURRENT_LIST_DIR}/glibc-source.txt.in glibc-source.txt @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/glibc-source.txt DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # A glibc whose source no release carries: the archive itself says it is not to be given on.
  if(SUITE_GLIBC_UNDISTRIBUTABLE)
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/NOT-FOR-DISTRIBUTION
         "These programs are not for distribution.\n${SUITE_GLIBC_UNDISTRIBUTABLE}\n"
         "glibc's licence (LGPL-2.1-or-later) asks for that source to go with them.\n")
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/NOT-FOR-DISTRIBUTION
            DESTINATION ${CMAKE_INSTALL_DOCDIR})
  endif()
endif()

if(NOT WIN32)
  add_subdirectory(man)
endif()
