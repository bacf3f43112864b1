# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
# Copies the source tree to a folder whose path holds characters a glob, a regular expression or
# a shell would read, configures it for this host's target in another such folder, builds it and
# runs the tests that list what a build found: the programs (the install and the archive, which
# compare them with programs/), and the RPM package and its licences. They must pass as at a plain
# path, but for those skipped with their reason where CPack cannot pack; or the configure must
# refuse the path in the one line given. The install test, which a target's build leaves to the
# host's, is run by its script.
#
#   SOURCE     the source tree; its files git tracks are copied, as they are now
#   WORK_DIR   the case's folder, made anew
#   TREE       the copy's folder name in WORK_DIR, BUILD the build folder's; @semicolon@ stands
#              for ";"
#   GENERATOR  the generator to configure with
#   TARGET     the target of cmake/targets.txt to configure for
#   OWN_GENERATOR  the row's generator, "-": GENERATOR
#   TESTS      the tests to run, a regular expression of their names
#   SKIPPED    the tests of TESTS that must be skipped, separated by spaces; "-": none
#   EXPECTED   "-": the configure succeeds; else its message, with CMake's line breaks in it
#              folded into single spaces, @tree@ and @build@ standing for the two folders and
#              @semicolon@ for ";"
#   GIT        git

cmake_minimum_required(VERSION 3.25)

function(run what)
  execute_process(
    COMMAND ${ARGN}
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${output}")
  endif()
  set(output
      "${output}"
      PARENT_SCOPE)
endfunction()

if(NOT OWN_GENERATOR STREQUAL "-")
  set(GENERATOR "${OWN_GENERATOR}")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
string(REPLACE "@semicolon@" ";" tree "${WORK_DIR}/${TREE}")
string(REPLACE "@semicolon@" ";" build "${WORK_DIR}/${BUILD}")
# The tracked files, as the working tree holds them, by their names: a tar of them unpacked in
# the copy. Each path is given as one argument, since file(MAKE_DIRECTORY) and a function's ARGN
# would split a ";" in it.
execute_process(COMMAND "${GIT}" -C "${SOURCE}" ls-files OUTPUT_FILE "${WORK_DIR}/files"
                                                                     COMMAND_ERROR_IS_FATAL ANY)
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E tar cf "${WORK_DIR}/tree.tar" "--files-from=${WORK_DIR}/files"
  WORKING_DIRECTORY "${SOURCE}" COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND "${CMAKE_COMMAND}" -E make_directory "${tree}" COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf "${WORK_DIR}/tree.tar"
                WORKING_DIRECTORY "${tree}" COMMAND_ERROR_IS_FATAL ANY)

execute_process(
  COMMAND
    "${CMAKE_COMMAND}" -S "${tree}" -B "${build}" -G "${GENERATOR}"
    "--toolchain=${tree}/cmake/toolchains/target.cmake" "-DSUITE_TARGET=${TARGET}"
    -DSUITE_RUNTIME_NOTICES=ON -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr/local
  RESULT_VARIABLE status
  OUTPUT_VARIABLE configured
  ERROR_VARIABLE stderr)
if(NOT EXPECTED STREQUAL "-")
  string(REPLACE "@tree@" "${tree}" expected "${EXPECTED}")
  string(REPLACE "@build@" "${build}" expected "${expected}")
  string(REPLACE "@semicolon@" ";" expected "${expected}")
  string(REGEX REPLACE "[ \t\r\n]+" " " folded "${stderr}")
  string(FIND "${folded}" "${expected}" at)
  if(status EQUAL 0 OR at EQUAL -1)
    message(FATAL_ERROR "The configure in ${build} gave status ${status}, not the refusal "
                        "'${expected}':\n${stderr}")
  endif()
  return()
endif()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "The configure of ${tree} in ${build} failed (${status}):\n${stderr}")
endif()
run("The build in ${build}" "${CMAKE_COMMAND}" --build "${build}")

execute_process(
  COMMAND "${CMAKE_CTEST_COMMAND}" --test-dir "${build}" -R "${TESTS}" --no-tests=error
          --output-on-failure
  RESULT_VARIABLE status
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "The tests in ${build} failed (${status}):\n${output}")
endif()
# The skipped ones, which ctest lists at the end; each must be one that cannot run there.
string(FIND "${output}" "The following tests did not run:" list_at)
set(skipped "")
if(NOT list_at EQUAL -1)
  string(SUBSTRING "${output}" ${list_at} -1 tail)
  string(REGEX MATCHALL "- [^ \n]+ \\(Skipped\\)" lines "${tail}")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^- ([^ ]+) .*" "\\1" name "${line}")
    list(APPEND skipped "${name}")
  endforeach()
endif()
list(JOIN skipped " " skipped)
if(skipped STREQUAL "")
  set(skipped "-")
endif()
if(NOT skipped STREQUAL SKIPPED)
  message(FATAL_ERROR "In ${build}, skipped: ${skipped}, not ${SKIPPED}:\n${output}")
endif()
run("The install test in ${build}"
    "${CMAKE_COMMAND}"
    "-DBUILD_DIR=${build}"
    "-DWORK_DIR=${build}/install-case"
    "-DPROGRAMS=${tree}/programs"
    -DSUFFIX=
    -DBINDIR=/usr/local/bin
    -DMANDIR=/usr/local/share/man
    -DDOCDIR=/usr/local/share/doc/console_suite
    -DDOCS=ON
    -P
    "${tree}/tests/install_case.cmake")
