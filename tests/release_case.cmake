# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
# Runs tools/release where it must refuse, and checks that it writes exactly one line to standard
# error, exits with status 1 and leaves every file around it as it was. It runs the release of a
# copy, in a git repository of its own, so that a release that does not refuse can only harm
# that copy.
#
#   SOURCE     the source tree, whose tools/ are copied
#   WORK_DIR   the case's folder, made anew: tree/ (the copy), foreign/ (a user's file),
#              marked/ (a release's marker and a user's file), file (a regular file)
#   SETUP      "-"; "dirty": a tracked file of the copy changed; "nested": the copy is not a
#              repository of its own but a folder in outer/, one; "unreadable": the copy's .git
#              names a repository that is gone, as git sees one it may not read; "no_targets":
#              the copy's cmake/targets.txt lists none; "locked": DIR is locked, as by
#              another release; "submodule": the copy's index holds a submodule, vendor/lib
#              Also in WORK_DIR: linked/ (a marker that is a link to victim.txt), newline/ (a
#              marker and a file whose name holds a line feed), locked/ (empty)
#   CWD        where the release runs, in WORK_DIR
#   ARGUMENTS  its arguments, separated by spaces
#   EPOCH      SOURCE_DATE_EPOCH; empty: unset
#   EXPECTED   its standard error without the line end; @work@ stands for WORK_DIR, and a
#              trailing @git@ for git's own words, which change between its versions: any text
#              on the rest of that one line
#   GIT        git
#   PYTHON     python3

cmake_minimum_required(VERSION 3.25)

function(run)
  execute_process(
    COMMAND ${ARGN}
    RESULT_VARIABLE status
    OUTPUT_QUIET
    ERROR_VARIABLE error)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN}: ${status}\n${error}")
  endif()
endfunction()

# Every file, folder and link in WORK_DIR, with its size, time and contents.
function(listing out_var)
  execute_process(COMMAND "${PYTHON}" -S "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/list_folder.py" tree
                          "${WORK_DIR}" OUTPUT_VARIABLE lines COMMAND_ERROR_IS_FATAL ANY)
  set(${out_var}
      "${lines}"
      PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")
if(SETUP STREQUAL "nested")
  set(repository "${WORK_DIR}/outer")
  set(tree "${WORK_DIR}/outer/tree")
else()
  set(repository "${WORK_DIR}/tree")
  set(tree "${WORK_DIR}/tree")
endif()
file(COPY "${SOURCE}/tools" "${SOURCE}/README.md" DESTINATION "${tree}")
file(COPY "${SOURCE}/cmake/targets.txt" DESTINATION "${tree}/cmake")
file(WRITE "${WORK_DIR}/foreign/user.txt" "a user's own file\n")
# A marker that is a link to a user's file, and a file whose name holds a line feed that would
# read as a file of the release.
file(WRITE "${WORK_DIR}/victim.txt" "a user's own file\n")
file(MAKE_DIRECTORY "${WORK_DIR}/linked")
file(CREATE_LINK ../victim.txt "${WORK_DIR}/linked/.console_suite-release" SYMBOLIC)
file(WRITE "${WORK_DIR}/newline/.console_suite-release" "SHA256SUMS\n")
file(WRITE "${WORK_DIR}/newline/SHA256SUMS" "")
file(WRITE "${WORK_DIR}/newline/my-notes\nSHA256SUMS" "a user's own file\n")
file(MAKE_DIRECTORY "${WORK_DIR}/locked")
file(WRITE "${WORK_DIR}/marked/.console_suite-release" "SHA256SUMS\n")
file(WRITE "${WORK_DIR}/marked/SHA256SUMS" "")
file(WRITE "${WORK_DIR}/marked/user.txt" "a user's own file\n")
file(WRITE "${WORK_DIR}/file" "a file\n")
if(SETUP STREQUAL "no_targets")
  file(WRITE "${tree}/cmake/targets.txt" "# no target yet\n")
endif()
set(git "${GIT}" -C "${repository}" -c user.name=test -c user.email=test@example.org -c
        commit.gpgsign=false)
run(${git} init -q)
# No background maintenance: a commit would start it, and it writes into the repository while the
# case lists it.
run(${git} config maintenance.auto false)
run(${git} config gc.auto 0)
run(${git} add -A)
run(${git} commit -q -m "the release's tools")
if(SETUP STREQUAL "dirty")
  file(APPEND "${tree}/README.md" "a change not committed\n")
elseif(SETUP STREQUAL "submodule")
  run(${git} update-index --add --cacheinfo
      160000,0123456789abcdef0123456789abcdef01234567,vendor/lib)
  run(${git} commit -q -m "a submodule")
elseif(SETUP STREQUAL "unreadable")
  file(REMOVE_RECURSE "${tree}/.git")
  file(WRITE "${tree}/.git" "gitdir: ${WORK_DIR}/gone\n")
endif()

listing(before)
separate_arguments(arguments UNIX_COMMAND "${ARGUMENTS}")
if(EPOCH)
  set(epoch "SOURCE_DATE_EPOCH=${EPOCH}")
else()
  set(epoch --unset=SOURCE_DATE_EPOCH)
endif()
# "locked": another release holds DIR, as flock(1) holds it here while the release runs.
set(holder "")
if(SETUP STREQUAL "locked")
  set(holder flock "${WORK_DIR}/locked")
endif()
execute_process(
  COMMAND ${holder} ${CMAKE_COMMAND} -E env ${epoch} "${tree}/tools/release" ${arguments}
  WORKING_DIRECTORY "${WORK_DIR}/${CWD}"
  RESULT_VARIABLE status
  OUTPUT_VARIABLE stdout
  ERROR_VARIABLE stderr)
listing(after)

# The mark of git's words is looked for in the case's own text, without WORK_DIR's path.
string(REPLACE "@work@" "${WORK_DIR}" expected "${EXPECTED}\n")
if(EXPECTED MATCHES "^(.*)@git@$")
  string(REPLACE "@work@" "${WORK_DIR}" prefix "${CMAKE_MATCH_1}")
  string(LENGTH "${prefix}" length)
  string(SUBSTRING "${stderr}" 0 ${length} start)
  string(SUBSTRING "${stderr}" ${length} -1 rest)
  if(start STREQUAL prefix AND rest MATCHES "^[^\n]+\n$")
    set(expected "${stderr}")
  endif()
endif()
set(failures "")
if(NOT status EQUAL 1)
  string(APPEND failures "  exit status ${status}, not 1\n")
endif()
if(NOT stderr STREQUAL expected)
  string(APPEND failures "  standard error:\n${stderr}  instead of:\n${expected}")
endif()
if(NOT stdout STREQUAL "")
  string(APPEND failures "  standard output:\n${stdout}")
endif()
if(NOT after STREQUAL before)
  string(APPEND failures "  the files around it changed; before:\n${before}  after:\n${after}")
endif()
if(failures)
  message(FATAL_ERROR "tools/release ${ARGUMENTS} in ${CWD}:\n${failures}")
endif()
