# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
# Configures a copy of the build with one program folder of its own and one change to it or to
# another file of the tree, and checks that the configure fails with the message that names what
# is wrong, or succeeds where nothing is.
#
#   SOURCE     the source tree
#   WORK_DIR   the case's folder, made anew
#   GENERATOR  the generator to configure with
#   NAME       the program folder's name; it holds a program of the fixture's own
#   VERSION    the suite's version
#   CHANGE     "-"; "remove:<file>"; "write:<file>:<text>", where @semicolon@, @backslash@, @cr@
#              and @lf@ stand for those characters and @version@ for VERSION; a <file> is in the
#              program folder, or under the tree's top where it starts with "@tree@/"
#   EXPECTED   the message, with CMake's line breaks in it folded into single spaces, and
#              @semicolon@ and @version@ as in CHANGE; "-": the configure succeeds

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/copy_tree.cmake)

set(tree "${WORK_DIR}/tree")
suite_copy_tree("${SOURCE}" "${tree}")
set(folder "${tree}/programs/${NAME}")
# A whole program folder of the fixture's own, then the case's change to it. Only the configure
# reads it: the source is never built.
file(WRITE "${folder}/${NAME}.cpp" "int main() { return 0; }\n")
file(WRITE "${folder}/expected.out" "13\n13\n")
file(WRITE "${folder}/summary.txt" "write the integer 13 twice\n")
file(WRITE "${folder}/writes.txt" "the integer 13 on each of two lines\n")

if(CHANGE MATCHES "^remove:(.*)$")
  file(REMOVE "${folder}/${CMAKE_MATCH_1}")
elseif(CHANGE MATCHES "^write:([^:]*):(.*)$")
  set(file "${CMAKE_MATCH_1}")
  set(text "${CMAKE_MATCH_2}")
  string(REPLACE "@semicolon@" ";" text "${text}")
  string(REPLACE "@backslash@" "\\" text "${text}")
  string(REPLACE "@cr@" "\r" text "${text}")
  string(REPLACE "@lf@" "\n" text "${text}")
  string(REPLACE "@version@" "${VERSION}" text "${text}")
  if(file MATCHES "^@tree@/(.*)")
    file(WRITE "${tree}/${CMAKE_MATCH_1}" "${text}")
  else()
    file(WRITE "${folder}/${file}" "${text}")
  endif()
endif()

suite_configure_tree("${tree}" "${GENERATOR}" status stderr)
string(REPLACE "@semicolon@" ";" expected "${EXPECTED}")
string(REPLACE "@version@" "${VERSION}" expected "${expected}")
string(REGEX REPLACE "[ \t\r\n]+" " " folded "${stderr}")
string(FIND "${folded}" "${expected}" at)
if(expected STREQUAL "-")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "programs/${NAME} (${CHANGE}): the configure failed\n${stderr}")
  endif()
elseif(status EQUAL 0)
  message(FATAL_ERROR "programs/${NAME} (${CHANGE}): the configure succeeded")
elseif(at EQUAL -1)
  message(FATAL_ERROR "programs/${NAME} (${CHANGE}): the configure failed, but not with\n"
                      "  ${expected}\n${stderr}")
endif()
