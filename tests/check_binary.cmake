# Checks that a built program is self-contained: on Linux it names no shared library and no
# dynamic loader; on Windows it is a 32-bit console program that imports only system DLLs.
#
#   BINARY   the program
#   OBJDUMP  objdump for the target platform
#   SYSTEM   the target's CMAKE_SYSTEM_NAME

cmake_minimum_required(VERSION 3.25)

execute_process(
  COMMAND "${OBJDUMP}" -p "${BINARY}"
  OUTPUT_VARIABLE headers
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${BINARY} failed: ${status}")
endif()

set(failures "")
if(SYSTEM STREQUAL "Windows")
  set(allowed_dlls KERNEL32.dll msvcrt.dll)
  foreach(required IN ITEMS "file format pei-i386" "Magic[ \t]+010b[ \t]+\\(PE32\\)"
                            "Subsystem[ \t]+00000003[ \t]+\\(Windows CUI\\)")
    if(NOT headers MATCHES "${required}")
      string(APPEND failures "  missing from the PE header: ${required}\n")
    endif()
  endforeach()
  string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${headers}")
  list(TRANSFORM imports REPLACE "DLL Name: " "")
  foreach(dll IN LISTS imports)
    if(NOT dll IN_LIST allowed_dlls)
      string(APPEND failures "  imports ${dll}; only ${allowed_dlls} may be imported\n")
    endif()
  endforeach()
  if(NOT imports)
    string(APPEND failures "  no imports found\n")
  endif()
else()
  string(REGEX MATCHALL "NEEDED[ \t]+[^\r\n]+" needed "${headers}")
  if(needed)
    string(APPEND failures "  needs shared libraries: ${needed}\n")
  endif()
  if(headers MATCHES "INTERP")
    string(APPEND failures "  names a dynamic loader (INTERP)\n")
  endif()
endif()

if(failures)
  message(FATAL_ERROR "${BINARY} is not self-contained:\n${failures}")
endif()
