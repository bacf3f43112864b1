# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
# Renders a program's manual page and checks that neither groff nor man warns, and that the page,
# as man shows it, says what the program's folder says: its summary after its name, the sentence
# of what it writes and, where it writes anything, its bytes with \n for each line feed.
#
#   NAME       the program
#   FOLDER     its folder, which holds summary.txt, writes.txt and expected.out
#   PAGE       its page, <name>.1.gz beside <name>.1 as the build made them; "-": the page of a
#              copy of SOURCE whose one program is FOLDER's, configured in WORK_DIR
#   SOURCE     the source tree
#   GENERATOR  the generator to configure the copy with
#   WORK_DIR   the case's folder, made anew
#   GROFF, MAN groff and man
#   GZIP       gzip, which unpacks a PAGE that has no <name>.1 beside it (an installed one)

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/copy_tree.cmake)

if(PAGE STREQUAL "-")
  set(tree "${WORK_DIR}/tree")
  suite_copy_tree("${SOURCE}" "${tree}")
  file(COPY "${FOLDER}/" DESTINATION "${tree}/programs/${NAME}")
  # Only the configure reads the program: the source is never built.
  file(WRITE "${tree}/programs/${NAME}/${NAME}.cpp" "int main() { return 0; }\n")
  suite_configure_tree("${tree}" "${GENERATOR}" status stderr)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NAME}: the configure that makes its page failed:\n${stderr}")
  endif()
  set(PAGE "${tree}/build/man/${NAME}.1")
endif()
string(REGEX REPLACE "[.]gz$" "" source "${PAGE}")
# An installed page lies compressed alone: groff reads it unpacked.
if(NOT EXISTS "${source}")
  file(REMOVE_RECURSE "${WORK_DIR}")
  file(MAKE_DIRECTORY "${WORK_DIR}")
  get_filename_component(source "${source}" NAME)
  set(source "${WORK_DIR}/${source}")
  execute_process(
    COMMAND "${GZIP}" -dc "${PAGE}"
    OUTPUT_FILE "${source}"
    RESULT_VARIABLE status
    ERROR_VARIABLE stderr)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NAME}: its page ${PAGE} cannot be unpacked:\n${stderr}")
  endif()
endif()

# As a user's man renders it, 80 columns wide: no warning, from groff's strictest check either.
execute_process(
  COMMAND ${GROFF} -ww -z -man "${source}"
  RESULT_VARIABLE status
  OUTPUT_VARIABLE warnings
  ERROR_VARIABLE warnings)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "${NAME}: groff -ww warns of its page ${source}:\n${warnings}")
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env MANWIDTH=80 ${MAN} --warnings -l "${PAGE}"
  RESULT_VARIABLE status
  OUTPUT_QUIET
  ERROR_VARIABLE warnings)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "${NAME}: man --warnings warns of its page ${PAGE}:\n${warnings}")
endif()

# The words as plain ASCII, which shows each of roff's quotes as ", and unhyphenated, so that a
# text broken over lines is found again once the spaces are folded.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=MANOPT --unset=MAN_KEEP_FORMATTING LC_ALL=C MANWIDTH=80
          MANROFFOPT=-rHY=0 ${MAN} -l "${PAGE}"
  RESULT_VARIABLE status
  OUTPUT_VARIABLE shown
  ERROR_VARIABLE stderr)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NAME}: man cannot show its page ${PAGE}:\n${stderr}")
endif()
string(REGEX REPLACE "[ \t\n]+" " " folded "${shown}")

file(STRINGS "${FOLDER}/summary.txt" summary)
file(STRINGS "${FOLDER}/writes.txt" writes)
file(READ "${FOLDER}/expected.out" bytes)
set(name_line "${NAME} - ${summary}")
set(sentence "${NAME} writes ${writes}.")
set(texts name_line sentence)
if(NOT bytes STREQUAL "")
  string(REPLACE "\n" "\\n" bytes "${bytes}")
  list(APPEND texts bytes)
endif()
# By the variables' names: the bytes may hold a ";".
foreach(variable IN LISTS texts)
  string(REGEX REPLACE "[ \t\n]+" " " text "${${variable}}")
  string(FIND "${folded}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${NAME}: its manual page does not show\n  ${text}\nbut:\n${shown}")
  endif()
endforeach()
