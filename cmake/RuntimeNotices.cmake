# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
# The third-party notices and the SBOM of an archive of statically linked programs, found from
# the links themselves: each program's link records the runtime files it used
# (tools/provenance/link_inputs.py, its linker launcher, see SuiteProgram.cmake); runtime_components.py maps
# them to their Debian packages and writes the notices; write_sbom.py writes the SBOM of the
# installed tree, after the programs' own install rules, so that it hashes them as they are
# shipped (stripped, where the install strips). Included by Packaging.cmake, which names the
# archive.

# What the notices need, checked before anything is built: python3, which records the links and
# writes the notices, Debian's dpkg-query, and a compiler that a Debian package installed, whose
# runtime files dpkg can name.
set(without "-DSUITE_RUNTIME_NOTICES=OFF builds without them")
if(NOT SUITE_PYTHON3)
  message(FATAL_ERROR "The third-party notices need python3 (apt-get install python3): ${without}")
endif()
find_program(SUITE_DPKG_QUERY_EXECUTABLE dpkg-query)
if(NOT SUITE_DPKG_QUERY_EXECUTABLE)
  message(FATAL_ERROR "The third-party notices need Debian's dpkg-query: ${without}")
endif()
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
  message(FATAL_ERROR "The third-party notices need GCC or Clang, whose links can be traced, "
                      "not ${CMAKE_CXX_COMPILER_ID}: ${without}")
endif()
file(REAL_PATH ${CMAKE_CXX_COMPILER} compiler_file)
execute_process(
  COMMAND ${SUITE_DPKG_QUERY_EXECUTABLE} -S ${compiler_file}
  RESULT_VARIABLE not_owned
  OUTPUT_QUIET ERROR_QUIET)
if(not_owned)
  message(FATAL_ERROR "The third-party notices need a compiler from a Debian package, and no "
                      "package owns ${compiler_file} (${CMAKE_CXX_COMPILER}): ${without}")
endif()

# The SBOM hashes the programs as installed and is written beside the documentation, both found
# below the install root ($DESTDIR and the prefix): folders outside the prefix are not.
foreach(folder IN ITEMS BINDIR DOCDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${folder}}")
    message(FATAL_ERROR "The third-party notices need CMAKE_INSTALL_${folder} inside the prefix, "
                        "not ${CMAKE_INSTALL_${folder}}: ${without}")
  endif()
endforeach()

# Which source file each object of a runtime library was made from, read from its debug
# information, where the library's copyright file gives each source file's licence.
find_program(SUITE_DWARFDUMP_EXECUTABLE llvm-dwarfdump DOC "llvm-dwarfdump, from Debian's llvm")
set(dwarfdump "")
if(SUITE_DWARFDUMP_EXECUTABLE)
  set(dwarfdump "--dwarfdump=${SUITE_DWARFDUMP_EXECUTABLE}")
endif()
set(apt_cache "")
if(SUITE_APT_CACHE)
  set(apt_cache "--apt-cache=${SUITE_APT_CACHE}")
endif()

set(source_index_cache "")
if(SUITE_SOURCE_INDEX_CACHE)
  set(source_index_cache "--source-cache=${SUITE_SOURCE_INDEX_CACHE}")
endif()

set(notices_dir ${SUITE_LINK_RECORDS_DIR})

# The C library the links will take, known before anything is built, so that a release can fetch
# its source first (tools/glibc_sources.py --libraries).
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  # The compiler's mandatory arguments pick its ABI, and with it the library (MIPS n32).
  separate_arguments(flags UNIX_COMMAND "${CMAKE_CXX_COMPILER_ARG1} ${CMAKE_CXX_FLAGS}")
  execute_process(
    COMMAND ${CMAKE_CXX_COMPILER} ${flags} -print-file-name=libc.a
    OUTPUT_VARIABLE c_library
    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  file(REAL_PATH "${c_library}" c_library)
  file(WRITE ${notices_dir}/c-library "${c_library}\n")
endif()
set(records "")
foreach(program IN LISTS SUITE_PROGRAMS)
  list(APPEND records "${program}=${SUITE_LINK_RECORDS_DIR}/${program}.inputs")
endforeach()
# Found again when a program is linked again or a package is upgraded.
set(dpkg_status "")
if(EXISTS /var/lib/dpkg/status)
  set(dpkg_status /var/lib/dpkg/status)
endif()
add_custom_command(
  OUTPUT ${notices_dir}/components.json
  COMMAND
    ${SUITE_PYTHON3} ${PROJECT_SOURCE_DIR}/tools/provenance/runtime_components.py ${notices_dir}
    ${CMAKE_CXX_COMPILER} ${dwarfdump} ${apt_cache} ${source_index_cache} ${records}
  DEPENDS ${SUITE_PROGRAMS}
          ${PROJECT_SOURCE_DIR}/tools/provenance/runtime_components.py
          ${PROJECT_SOURCE_DIR}/tools/provenance/copyright.py
          ${PROJECT_SOURCE_DIR}/tools/provenance/licences.py
          ${PROJECT_SOURCE_DIR}/tools/provenance/source_tree.py
          ${dpkg_status}
  COMMENT "Finding the runtime components the programs carry"
  VERBATIM)
add_custom_target(suite_runtime_components ALL DEPENDS ${notices_dir}/components.json)
install(DIRECTORY ${notices_dir}/notices/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/third-party)

set(program_args "")
foreach(program IN LISTS SUITE_PROGRAMS)
  list(APPEND program_args
       "--program=${program}=${CMAKE_INSTALL_BINDIR}/${program}${CMAKE_EXECUTABLE_SUFFIX}")
endforeach()
# The launcher the WebAssembly programs are run by (cmake/Docs.cmake installs it).
if(CMAKE_SYSTEM_NAME STREQUAL "WASI")
  list(APPEND program_args
       "--file=wasi-run.mjs=${CMAKE_INSTALL_DATADIR}/${PROJECT_NAME}/wasi-run.mjs")
endif()
if(CPACK_GENERATOR STREQUAL "ZIP")
  set(archive ${CPACK_PACKAGE_FILE_NAME}.zip)
else()
  set(archive ${CPACK_PACKAGE_FILE_NAME}.tar.gz)
endif()
set(SUITE_SBOM_NAME ${CPACK_PACKAGE_FILE_NAME}.cdx.json)
string(REGEX REPLACE "^.*<([^>]+)>.*$" "\\1" contact "${CPACK_PACKAGE_CONTACT}")
set(sbom_command
    ${SUITE_PYTHON3} ${PROJECT_SOURCE_DIR}/tools/provenance/write_sbom.py
    --components=${notices_dir}/components.json --output=${CMAKE_INSTALL_DOCDIR}/${SUITE_SBOM_NAME}
    --name=${PROJECT_NAME} --version=${PROJECT_VERSION} "--description=${PROJECT_DESCRIPTION}"
    --target=${SUITE_PACKAGE_TARGET} --archive=${archive}
    --source-archive=${CPACK_SOURCE_PACKAGE_FILE_NAME}.tar.gz "--vendor=${CPACK_PACKAGE_VENDOR}"
    --contact=${contact} --licence=MIT --compiler-id=${CMAKE_CXX_COMPILER_ID}
    --cmake-version=${CMAKE_VERSION} --release-date=${SUITE_RELEASE_DATE} ${program_args})
# The install root is known only when the install runs. Each argument is quoted for the script.
set(quoted "")
foreach(argument IN LISTS sbom_command)
  string(REGEX REPLACE "([\\\"$])" "\\\\\\1" argument "${argument}")
  string(APPEND quoted " \"${argument}\"")
endforeach()
file(
  CONFIGURE
  OUTPUT
  ${notices_dir}/write_sbom.cmake
  CONTENT
  [[execute_process(COMMAND@quoted@ "--root=$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}"
                COMMAND_ERROR_IS_FATAL ANY)
]]
  @ONLY)
install(SCRIPT ${notices_dir}/write_sbom.cmake)

# CPack also puts the SBOM beside the archive, where the release takes it from. The script runs
# for the source archive too, which has no SBOM.
file(
  CONFIGURE
  OUTPUT
  ${notices_dir}/sbom_beside_archive.cmake
  CONTENT
  [[set(sbom "${CPACK_TEMPORARY_DIRECTORY}/@CMAKE_INSTALL_DOCDIR@/@SUITE_SBOM_NAME@")
if(EXISTS "${sbom}")
  file(COPY_FILE "${sbom}" "${CPACK_PACKAGE_DIRECTORY}/@SUITE_SBOM_NAME@")
endif()
]]
  @ONLY)
list(APPEND CPACK_POST_BUILD_SCRIPTS ${notices_dir}/sbom_beside_archive.cmake)
