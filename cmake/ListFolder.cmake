# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
# suite_list_folder(<out_var> <folder>): every file and folder under <folder>, relative to it, in
# name order, for the scripts that need only CMake. file(GLOB) would read the "[", "*" and "?" of
# <folder>'s own path as a pattern, and cannot be told not to; `cmake -E tar` takes the folder
# as its working directory and names what it packs, so the path is never read as anything. The
# archive goes to the null device: only its listing is kept. A name that a CMake list of the
# listing's lines cannot hold (one with a line feed or a ";") fails, naming the folder, rather
# than giving other names.
function(suite_list_folder out_var folder)
  if(CMAKE_HOST_WIN32)
    set(null NUL)
  else()
    set(null /dev/null)
  endif()
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E tar cvf ${null} -- .
    WORKING_DIRECTORY "${folder}"
    RESULT_VARIABLE status
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE error)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${folder} cannot be listed (${status}): ${error}")
  endif()
  # One "./<name>" a line, the folder itself as ".".
  string(FIND "${listing}" ";" semicolon)
  if(NOT semicolon EQUAL -1)
    message(FATAL_ERROR "${folder} holds a name with a \";\", which a CMake list cannot hold")
  endif()
  string(REPLACE "\n" ";" lines "${listing}")
  set(entries "")
  foreach(line IN LISTS lines)
    if(line STREQUAL "" OR line STREQUAL ".")
      continue()
    endif()
    string(SUBSTRING "${line}" 0 2 start)
    string(SUBSTRING "${line}" 2 -1 entry)
    if(NOT start STREQUAL "./" OR NOT EXISTS "${folder}/${entry}")
      message(FATAL_ERROR "${folder} holds a name its listing cannot show: ${line}")
    endif()
    list(APPEND entries "${entry}")
  endforeach()
  list(SORT entries)
  set(${out_var}
      "${entries}"
      PARENT_SCOPE)
endfunction()
