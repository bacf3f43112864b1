# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
# Runs one program under one condition and compares what it writes and how it exits.
#
#   PROGRAM, NAME   the built program and its name
#   EMULATOR        the command that runs it when cross-compiled (empty natively)
#   EXPECTED        the file with its expected standard output, lines ended by LF
#   STDOUT          file | pipe | full | closed | full_pipe | broken_pipe_ignore |
#                   broken_pipe_default
#   STDIN           null | closed | data
#   ARGUMENTS       none | many | empty | help | non_utf8
#   ENVIRONMENT     plain | locale
#   FAULT           "-", or <call>=<errno>: close | first_write | last_write, made to fail
#   REASON          "-" when writing succeeds, "killed: <signal>" when the program is ended by that
#                   signal, else the system's reason for the write error
#   LINE_END        LF | CRLF: the line terminator the platform writes
#   PERL            perl, which makes a pipe that is full or whose reader is gone
#   STRACE          strace, which injects the faults
#   WORK_DIR        where the captured output goes

cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(out_file "${WORK_DIR}/stdout")
set(err_file "${WORK_DIR}/stderr")

# A CMake list cannot carry an empty argument: sh appends it (see `words` below).
string(ASCII 255 254 non_utf8)
set(argv)
set(words "")
if(ARGUMENTS STREQUAL "many")
  set(argv one two three -x --flag=value 42 "with space" "*")
elseif(ARGUMENTS STREQUAL "empty")
  set(words " \"\"")
elseif(ARGUMENTS STREQUAL "help")
  set(argv --help)
elseif(ARGUMENTS STREQUAL "non_utf8")
  set(argv "${non_utf8}" "caf${non_utf8}")
elseif(NOT ARGUMENTS STREQUAL "none")
  message(FATAL_ERROR "unknown ARGUMENTS '${ARGUMENTS}'")
endif()

# What runs the program: redirections that execute_process cannot make go through sh or perl.
set(prefix)
if(ENVIRONMENT STREQUAL "locale")
  # A locale with a decimal comma must not change how the programs write numbers.
  list(APPEND prefix env LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 LC_NUMERIC=de_DE.UTF-8
       POSIXLY_CORRECT=1)
elseif(NOT ENVIRONMENT STREQUAL "plain")
  message(FATAL_ERROR "unknown ENVIRONMENT '${ENVIRONMENT}'")
endif()

set(input_file /dev/null)
set(closing "")
if(STDIN STREQUAL "closed")
  string(APPEND closing " <&-")
elseif(STDIN STREQUAL "data")
  set(input_file "${WORK_DIR}/stdin")
  file(WRITE "${input_file}" "13\nNorth\n--help\n")
elseif(NOT STDIN STREQUAL "null")
  message(FATAL_ERROR "unknown STDIN '${STDIN}'")
endif()

set(output_file "${out_file}")
set(through_cat FALSE)
if(STDOUT STREQUAL "pipe")
  set(through_cat TRUE)
elseif(STDOUT STREQUAL "full")
  set(output_file /dev/full)
elseif(STDOUT STREQUAL "closed")
  string(APPEND closing " >&-")
elseif(STDOUT MATCHES "^(full_pipe|broken_pipe_(ignore|default))$")
  if(NOT PERL)
    message(FATAL_ERROR "perl is needed for a full or broken pipe")
  endif()
  if(STDOUT STREQUAL "full_pipe")
    # Its own standard output gets what the program wrote after the filler.
    list(APPEND prefix "${PERL}" "${CMAKE_CURRENT_LIST_DIR}/with_full_pipe.pl")
  else()
    list(APPEND prefix "${PERL}" "${CMAKE_CURRENT_LIST_DIR}/with_broken_pipe.pl" "${CMAKE_MATCH_2}")
  endif()
elseif(NOT STDOUT STREQUAL "file")
  message(FATAL_ERROR "unknown STDOUT '${STDOUT}'")
endif()
if(words OR closing)
  list(APPEND prefix sh -c "exec \"$@\"${words}${closing}" sh)
endif()

set(command ${prefix} ${EMULATOR} "${PROGRAM}" ${argv})

# A fault is injected into the one system call it names. strace -P limits both the trace and the
# count behind inject's when= to the calls on standard output's file, so the I/O a runtime,
# sanitizer or emulator does on its own files cannot shift it. A run that injects nothing finds
# which of those calls it is.
set(kept_bytes "")
if(NOT FAULT STREQUAL "-")
  if(NOT STDOUT STREQUAL "file")
    message(FATAL_ERROR "a fault is injected only with standard output to a file")
  endif()
  if(NOT FAULT MATCHES "^(close|first_write|last_write)=([A-Z]+)$")
    message(FATAL_ERROR "unknown FAULT '${FAULT}'")
  endif()
  set(fault_call ${CMAKE_MATCH_1})
  set(errno ${CMAKE_MATCH_2})
  # Every call in the trace is on standard output's file. WASI runtimes write with writev; a write
  # of no bytes (node makes one of its own at exit) writes nothing, so it counts as none.
  if(fault_call STREQUAL "close")
    set(syscalls close)
    set(call_pattern "^(close)\\(")
  else()
    set(syscalls write,writev)
    set(call_pattern "^(writev?)\\([0-9]+, .* = ([1-9][0-9]*)$")
  endif()
  # LeakSanitizer refuses to run under ptrace; the other cases look for leaks. The user's own
  # sanitizer options stay, with this one added last, which wins.
  set(asan_options "detect_leaks=0")
  if(NOT "$ENV{ASAN_OPTIONS}" STREQUAL "")
    set(asan_options "$ENV{ASAN_OPTIONS}:${asan_options}")
  endif()
  # -s 0: the written bytes, which could hold list separators, are left out of the trace. -P
  # compares the real path: a path through a symbolic link would make strace say so on stderr.
  file(REAL_PATH "${WORK_DIR}" real_work_dir)
  set(strace "${STRACE}" -qq -s 0 -E "ASAN_OPTIONS=${asan_options}" -e signal=none -e
             trace=${syscalls})
  execute_process(
    COMMAND ${strace} -P "${real_work_dir}/stdout.untouched" -o "${WORK_DIR}/trace" ${command}
    INPUT_FILE "${input_file}"
    OUTPUT_FILE "${WORK_DIR}/stdout.untouched"
    ERROR_FILE "${WORK_DIR}/stderr.untouched"
    RESULT_VARIABLE status)
  if(NOT status STREQUAL "0")
    message(FATAL_ERROR "${NAME} failed under strace with nothing injected: ${status}")
  endif()
  # strace's when= counts the calls of one system call: the chosen one's number among its kind.
  file(STRINGS "${WORK_DIR}/trace" calls REGEX "^[a-z0-9]+\\(")
  set(chosen "")
  set(number_close 0)
  set(number_write 0)
  set(number_writev 0)
  foreach(call IN LISTS calls)
    if(call MATCHES "${call_pattern}")
      math(EXPR number_${CMAKE_MATCH_1} "${number_${CMAKE_MATCH_1}} + 1")
      if(chosen STREQUAL "" OR fault_call STREQUAL "last_write")
        set(syscall ${CMAKE_MATCH_1})
        set(chosen ${number_${CMAKE_MATCH_1}})
        set(written "${CMAKE_MATCH_2}")
      endif()
    endif()
  endforeach()
  file(READ "${EXPECTED}" untouched_out HEX)
  if(chosen STREQUAL "")
    if(NOT untouched_out STREQUAL "")
      message(FATAL_ERROR "${NAME} made no ${fault_call} of standard output:\n${calls}")
    endif()
  else()
    list(PREPEND command ${strace} -P "${real_work_dir}/stdout" -o /dev/null -e
         inject=${syscall}:error=${errno}:when=${chosen})
    # What reaches standard output before the failed call.
    if(fault_call STREQUAL "close")
      set(kept_bytes "${untouched_out}")
    elseif(fault_call STREQUAL "last_write")
      string(LENGTH "${untouched_out}" length)
      math(EXPR length "${length} - 2 * ${written}")
      string(SUBSTRING "${untouched_out}" 0 ${length} kept_bytes)
    endif()
  endif()
endif()
if(through_cat)
  execute_process(
    COMMAND ${command}
    COMMAND cat
    INPUT_FILE "${input_file}"
    OUTPUT_FILE "${output_file}"
    ERROR_FILE "${err_file}" RESULTS_VARIABLE results)
  list(GET results 0 status)
else()
  execute_process(
    COMMAND ${command}
    INPUT_FILE "${input_file}"
    OUTPUT_FILE "${output_file}"
    ERROR_FILE "${err_file}"
    RESULT_VARIABLE status)
endif()
if(NOT EXISTS "${out_file}")
  file(WRITE "${out_file}" "")
endif()

# What the program should have done.
file(READ "${EXPECTED}" expected_out HEX)
if(REASON STREQUAL "-" OR expected_out STREQUAL "")
  set(expected_status 0)
  set(expected_err "")
elseif(REASON MATCHES "^killed: (SIG[A-Z]+)$")
  # Ended by the signal at its first write: nothing is written, nor said.
  set(expected_status ${CMAKE_MATCH_1})
  set(expected_out "")
  set(expected_err "")
else()
  # The output went nowhere, or no further than the failed call: only the diagnostic is seen.
  set(expected_status 1)
  set(expected_out "${kept_bytes}")
  string(HEX "${NAME}: write error: ${REASON}\n" expected_err)
endif()

# Bytes are compared as hex, one pair a byte, so that a CR or a missing LF cannot hide.
function(to_platform_lines hex_var)
  if(LINE_END STREQUAL "CRLF")
    string(REGEX REPLACE "(..)" "\\1 " spaced "${${hex_var}}")
    string(REPLACE "0a " "0d0a " spaced "${spaced}")
    string(REPLACE " " "" converted "${spaced}")
    set(${hex_var}
        "${converted}"
        PARENT_SCOPE)
  endif()
endfunction()
to_platform_lines(expected_out)
to_platform_lines(expected_err)

# A readable form of hex bytes for the failure message.
function(show hex out_var)
  set(text "")
  string(REGEX MATCHALL ".." bytes "${hex}")
  foreach(byte IN LISTS bytes)
    if(byte STREQUAL "0a")
      string(APPEND text "\\n")
    elseif(byte STREQUAL "0d")
      string(APPEND text "\\r")
    elseif(
      byte MATCHES "^[2-7][0-9a-f]$"
      AND NOT byte STREQUAL "7f"
      AND NOT byte STREQUAL "5c")
      math(EXPR code "0x${byte}")
      string(ASCII ${code} char)
      string(APPEND text "${char}")
    else()
      string(APPEND text "\\x${byte}")
    endif()
  endforeach()
  set(${out_var}
      "\"${text}\""
      PARENT_SCOPE)
endfunction()

file(READ "${out_file}" actual_out HEX)
file(READ "${err_file}" actual_err HEX)
set(failures "")
foreach(stream IN ITEMS out err)
  if(NOT actual_${stream} STREQUAL expected_${stream})
    show("${expected_${stream}}" want)
    show("${actual_${stream}}" got)
    string(APPEND failures "  std${stream}: expected ${want}\n          got      ${got}\n")
  endif()
endforeach()
if(NOT status STREQUAL expected_status)
  string(APPEND failures "  exit status: expected ${expected_status}, got ${status}\n")
endif()
if(failures)
  list(JOIN command " " shown_command)
  message(
    FATAL_ERROR "${NAME} (stdout ${STDOUT}, stdin ${STDIN}, arguments ${ARGUMENTS}, "
                "environment ${ENVIRONMENT}, fault ${FAULT}):\n${failures}command: ${shown_command}"
  )
endif()
