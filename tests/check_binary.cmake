# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
# Checks that a built program is what its target demands and is self-contained: an ELF program
# of the right class, byte order and machine that names no shared library and no dynamic loader;
# a Windows console program that imports only system DLLs; a WebAssembly module that imports
# only from WASI.
#
#   BINARY    the program
#   FORMAT    ELF32 | ELF64 | PE32 | PE32+ | wasm; empty: an ELF program of the host's kind
#   ORDER     little | big
#   MACHINE   ELF: the e_machine number; PE: objdump's architecture
#   ABI       ELF: the flags readelf -h must name, joined by "," with "_" for a space; "-": none
#   READELF   readelf, for ELF
#   OBJDUMP   objdump for the target, for PE
#   RUNNER    node, for wasm

cmake_minimum_required(VERSION 3.25)

function(run out_var)
  execute_process(
    COMMAND ${ARGN}
    OUTPUT_VARIABLE output
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " shown)
    message(FATAL_ERROR "${shown} failed: ${status}")
  endif()
  set(${out_var}
      "${output}"
      PARENT_SCOPE)
endfunction()

set(failures "")
if(FORMAT MATCHES "^PE32")
  run(headers "${OBJDUMP}" -p "${BINARY}")
  if(FORMAT STREQUAL "PE32")
    set(magic "010b[ \t]+\\(PE32\\)")
  else()
    set(magic "020b[ \t]+\\(PE32\\+\\)")
  endif()
  foreach(required IN ITEMS "file format pei-${MACHINE}" "Magic[ \t]+${magic}"
                            "Subsystem[ \t]+00000003[ \t]+\\(Windows CUI\\)")
    if(NOT headers MATCHES "${required}")
      string(APPEND failures "  missing from the PE header: ${required}\n")
    endif()
  endforeach()
  set(allowed KERNEL32.dll msvcrt.dll)
  string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${headers}")
  list(TRANSFORM imports REPLACE "DLL Name: " "")
elseif(FORMAT STREQUAL "wasm")
  run(listing "${RUNNER}" "${CMAKE_CURRENT_LIST_DIR}/wasm_imports.mjs" "${BINARY}")
  set(allowed wasi_snapshot_preview1)
  string(REGEX MATCHALL "[^\r\n]+" imports "${listing}")
  list(TRANSFORM imports REPLACE " .*" "")
  list(REMOVE_DUPLICATES imports)
else()
  if(FORMAT)
    # The ELF identification: class at byte 4, byte order at 5; e_machine at 18, in that order.
    file(READ "${BINARY}" ident HEX LIMIT 20)
    string(SUBSTRING "${ident}" 8 2 class)
    string(SUBSTRING "${ident}" 10 2 order)
    if(order STREQUAL "01")
      string(SUBSTRING "${ident}" 38 2 high)
      string(SUBSTRING "${ident}" 36 2 low)
    else()
      string(SUBSTRING "${ident}" 36 2 high)
      string(SUBSTRING "${ident}" 38 2 low)
    endif()
    math(EXPR machine "0x${high}${low}")
    set(classes 01 ELF32 02 ELF64)
    set(orders 01 little 02 big)
    list(FIND classes "${class}" at)
    math(EXPR at "${at} + 1")
    list(GET classes ${at} class)
    list(FIND orders "${order}" at)
    math(EXPR at "${at} + 1")
    list(GET orders ${at} order)
    if(NOT "${class} ${order} ${machine}" STREQUAL "${FORMAT} ${ORDER} ${MACHINE}")
      string(APPEND failures "  is ${class} ${order}-endian, machine ${machine}; "
             "the target is ${FORMAT} ${ORDER}-endian, machine ${MACHINE}\n")
    endif()
  endif()
  # The ABI the header's flags state: a soft-float ARM or an n32 MIPS program has the right machine
  # but cannot run where the target's libraries and kernel expect another.
  if(ABI AND NOT ABI STREQUAL "-")
    run(file_header "${READELF}" --file-header "${BINARY}")
    string(REGEX MATCH "Flags:[ \t]*[^\r\n]*" flags "${file_header}")
    string(REGEX REPLACE "^Flags:[ \t]*" "" flags "${flags}")
    string(REPLACE ", " ";" stated "${flags}")
    string(REPLACE "," ";" wanted "${ABI}")
    foreach(flag IN LISTS wanted)
      string(REPLACE "_" " " flag "${flag}")
      if(NOT flag IN_LIST stated)
        string(APPEND failures "  header flags are \"${flags}\"; the target demands \"${flag}\"\n")
      endif()
    endforeach()
  endif()
  run(headers "${READELF}" --program-headers --dynamic "${BINARY}")
  string(REGEX MATCHALL "\\(NEEDED\\)[^\r\n]+" needed "${headers}")
  if(needed)
    string(APPEND failures "  needs shared libraries: ${needed}\n")
  endif()
  if(headers MATCHES "INTERP")
    string(APPEND failures "  names a dynamic loader (INTERP)\n")
  endif()
endif()
if(DEFINED allowed)
  foreach(import IN LISTS imports)
    if(NOT import IN_LIST allowed)
      string(APPEND failures "  imports from ${import}; only ${allowed} may be\n")
    endif()
  endforeach()
  if(NOT imports)
    string(APPEND failures "  no imports found\n")
  endif()
endif()

if(failures)
  message(FATAL_ERROR "${BINARY} is not what its target demands:\n${failures}")
endif()
