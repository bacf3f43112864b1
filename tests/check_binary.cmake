# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
# Checks that a built program is what its target demands and, unless it is linked against the
# shared runtimes, self-contained: an ELF program of the right class, byte order and machine that
# names no shared library and no dynamic loader;
# a Windows console program that imports only system DLLs and carries its version information;
# a WebAssembly module that imports only from WASI.
#
#   BINARY    the program
#   FORMAT    ELF32 | ELF64 | PE32 | PE32+ | wasm; empty: an ELF program of the host's kind
#   ORDER     little | big
#   MACHINE   ELF: the e_machine number; PE: objdump's architecture
#   ABI       ELF: the flags readelf -h must name, joined by "," with "_" for a space; "-": none
#   READELF   readelf, for ELF
#   OBJDUMP   objdump for the target, for PE
#   WINDRES   windres for the target, for PE: reads the version information back
#   NAME, VERSION, SUMMARY, PRODUCT, COMPANY, COPYRIGHT
#             for PE: what the version information must say
#   RUNNER    node, for wasm
#   PIE       ON for a position-independent ELF program (type DYN), else a position-dependent
#             one (EXEC)
#   SHARED    ON where the program is linked against the shared runtimes: an ELF program loaded
#             by the dynamic loader, which is not self-contained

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

  # The version information, as windres reads it back from the program, line by line.
  run(resources "${WINDRES}" --input-format=coff --output-format=rc "${BINARY}")
  string(REGEX REPLACE "[ \t]*\r?\n[ \t]*" ";" resources "${resources}")
  string(REPLACE "." ", " numbers "${VERSION}")
  set(required "FILEVERSION ${numbers}, 0" "PRODUCTVERSION ${numbers}, 0")
  foreach(
    field_value IN
    ITEMS "CompanyName|${COMPANY}" "FileDescription|${SUMMARY}" "FileVersion|${VERSION}"
          "InternalName|${NAME}" "LegalCopyright|${COPYRIGHT}" "OriginalFilename|${NAME}.exe"
          "ProductName|${PRODUCT}" "ProductVersion|${VERSION}")
    string(REPLACE "|" "\", \"" field_value "${field_value}")
    list(APPEND required "VALUE \"${field_value}\"")
  endforeach()
  foreach(line IN LISTS required)
    if(NOT line IN_LIST resources)
      string(APPEND failures "  missing from the version information: ${line}\n")
    endif()
  endforeach()
elseif(FORMAT STREQUAL "wasm")
  run(listing "${RUNNER}" "${CMAKE_CURRENT_LIST_DIR}/wasm_imports.mjs" "${BINARY}")
  set(allowed wasi_snapshot_preview1)
  string(REGEX MATCHALL "[^\r\n]+" imports "${listing}")
  list(TRANSFORM imports REPLACE " .*" "")
  list(REMOVE_DUPLICATES imports)
else()
  # The ELF identification: class at byte 4, byte order at 5; e_type at 16 and e_machine at 18,
  # in that order.
  file(READ "${BINARY}" ident HEX LIMIT 20)
  string(SUBSTRING "${ident}" 8 2 class)
  string(SUBSTRING "${ident}" 10 2 order)
  if(order STREQUAL "01")
    string(SUBSTRING "${ident}" 32 2 type)
    string(SUBSTRING "${ident}" 38 2 high)
    string(SUBSTRING "${ident}" 36 2 low)
  else()
    string(SUBSTRING "${ident}" 34 2 type)
    string(SUBSTRING "${ident}" 36 2 high)
    string(SUBSTRING "${ident}" 38 2 low)
  endif()
  # A PIE is ET_DYN (3), static or loaded by the dynamic loader; any other program ET_EXEC (2).
  if(PIE AND SHARED)
    set(expected_type 03 "DYN, a PIE")
  elseif(PIE)
    set(expected_type 03 "DYN, a static PIE")
  else()
    set(expected_type 02 "EXEC, position-dependent")
  endif()
  list(GET expected_type 0 wanted)
  if(NOT type STREQUAL wanted)
    list(GET expected_type 1 shown)
    string(APPEND failures "  has ELF type ${type}; the build asks for ${shown}\n")
  endif()
  if(FORMAT)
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
  # One reading of the headers serves the checks below and the mitigations'.
  run(headers "${READELF}" --file-header --program-headers --dynamic --wide "${BINARY}")
  # The ABI the header's flags state: a soft-float ARM or an n32 MIPS program has the right machine
  # but cannot run where the target's libraries and kernel expect another.
  if(ABI AND NOT ABI STREQUAL "-")
    string(REGEX MATCH "Flags:[ \t]*[^\r\n]*" flags "${headers}")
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
  string(REGEX MATCHALL "\\(NEEDED\\)[^\r\n]+" needed "${headers}")
  if(SHARED)
    if(NOT headers MATCHES "INTERP")
      string(APPEND failures "  names no dynamic loader (INTERP), though linked against the "
             "shared runtimes\n")
    endif()
  else()
    if(needed)
      string(APPEND failures "  needs shared libraries: ${needed}\n")
    endif()
    if(headers MATCHES "INTERP")
      string(APPEND failures "  names a dynamic loader (INTERP)\n")
    endif()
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

# ---- Mitigations: what the loader must find to apply them (cmake/SuiteProgram.cmake asks) ----
# Wine applies none of them and qemu-user does not mind an executable stack, so the tests would
# pass without them: only this check sees one go.
if(FORMAT MATCHES "^PE32")
  # Windows randomises the address of a program with DYNAMIC_BASE and relocations to do it, keeps
  # data from being executed with NX_COMPAT; GNU ld writes no SafeSEH table, so a 32-bit program
  # must say it uses no SEH handler at all.
  set(wanted_characteristics DYNAMIC_BASE 0x40 NX_COMPAT 0x100 TERMINAL_SERVER_AWARE 0x8000)
  if(FORMAT STREQUAL "PE32+")
    list(APPEND wanted_characteristics HIGH_ENTROPY_VA 0x20)
  else()
    list(APPEND wanted_characteristics NO_SEH 0x400)
  endif()
  string(REGEX MATCH "DllCharacteristics[ \t]+([0-9a-fA-F]+)" matched "${headers}")
  set(characteristics "0x${CMAKE_MATCH_1}")
  if(NOT matched)
    set(characteristics 0)
  endif()
  list(LENGTH wanted_characteristics count)
  math(EXPR last "${count} - 1")
  foreach(at RANGE 0 ${last} 2)
    math(EXPR bit_at "${at} + 1")
    list(GET wanted_characteristics ${at} flag)
    list(GET wanted_characteristics ${bit_at} bit)
    math(EXPR bit_set "${characteristics} & ${bit}")
    if(bit_set EQUAL 0)
      string(APPEND failures "  DllCharacteristics ${characteristics} lack ${flag}\n")
    endif()
  endforeach()
  set(relocations 0)
  if(headers MATCHES "Entry 5 [0-9a-fA-F]+ ([0-9a-fA-F]+) Base Relocation Directory")
    math(EXPR relocations "0x${CMAKE_MATCH_1}")
  endif()
  if(relocations EQUAL 0 OR headers MATCHES "relocations stripped")
    string(APPEND failures "  has no relocation table: it cannot be loaded at a random address\n")
  endif()
elseif(NOT FORMAT STREQUAL "wasm")
  # A GNU_STACK header without the execute flag, on every architecture: without one, the kernel
  # chooses, and on some architectures it chooses an executable stack.
  set(stack "")
  if(headers MATCHES "GNU_STACK( +0x[0-9a-fA-F]+)+ +([RWE ]+) +0x[0-9a-fA-F]+[\r\n]")
    string(STRIP "${CMAKE_MATCH_2}" stack)
  endif()
  if(NOT stack)
    string(APPEND failures "  has no GNU_STACK header: the kernel chooses whether its stack runs\n")
  elseif(stack MATCHES "E")
    string(APPEND failures "  has an executable stack (GNU_STACK ${stack})\n")
  endif()
endif()

if(failures)
  message(FATAL_ERROR "${BINARY} is not what its target demands:\n${failures}")
endif()
