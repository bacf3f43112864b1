# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
# Build settings shared by every target of the suite, and the one way a program is declared.

# -pie or -no-pie, as CMAKE_POSITION_INDEPENDENT_CODE asks. -static alone already links a
# position-dependent program, and WebAssembly has neither.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "WASI" AND (SUITE_SHARED_RUNTIME
                                              OR CMAKE_POSITION_INDEPENDENT_CODE))
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES CXX)
endif()

set(gnu_like $<CXX_COMPILER_ID:GNU,Clang>)
# The warnings go first, so that a packager's CMAKE_CXX_FLAGS can still turn one off.
if(CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
  list(JOIN SUITE_WARNING_FLAGS " " warnings)
  string(PREPEND CMAKE_CXX_FLAGS "${warnings} ")
endif()

add_library(suite_build_flags INTERFACE)
target_compile_features(suite_build_flags INTERFACE cxx_std_17)
if(NOT SUITE_SHARED_RUNTIME)
  # Self-contained programs: nothing but the kernel (or the system DLLs) is needed at run time.
  # Dropping the unused parts of the static runtimes keeps them small.
  target_link_options(
    suite_build_flags INTERFACE "$<${gnu_like}:$<$<NOT:$<PLATFORM_ID:WASI>>:-static>>"
    "$<${gnu_like}:LINKER:--gc-sections>")
  # The start-up code first, in a few pages: a run maps less of the program and starts sooner.
  # The order was profiled on x86-64 with g++ and libstdc++, and means nothing elsewhere.
  if(SUITE_STARTUP_ORDER
     AND CMAKE_SYSTEM_NAME STREQUAL "Linux"
     AND CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64"
     AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(startup_order ${CMAKE_CURRENT_LIST_DIR}/startup-order.ld)
    include(CheckLinkerFlag)
    check_linker_flag(CXX "LINKER:-T,${startup_order}" SUITE_LINKER_TAKES_STARTUP_ORDER)
    if(SUITE_LINKER_TAKES_STARTUP_ORDER)
      target_link_options(suite_build_flags INTERFACE "LINKER:-T,${startup_order}")
      set(suite_link_script ${startup_order})
    else()
      message(WARNING "The linker does not take ${startup_order}: programs start slower")
    endif()
  endif()
endif()

# Where each program's link records the runtime files it used (cmake/RuntimeNotices.cmake).
set(SUITE_LINK_RECORDS_DIR ${PROJECT_BINARY_DIR}/runtime-components)

# suite_find_programs(<out_var>): the names of the programs, one a folder of programs/. A folder
# holds everything that is its program's alone; one that lacks a part fails here, naming it, rather
# than giving a program that is never tested or a manual page with a hole in it.
function(suite_find_programs out_var)
  set(parts
      "<name>.cpp" "the source" expected.out "the expected standard output" summary.txt
      "the manual page's one-line summary" writes.txt "the manual page's text of what it writes")
  file(
    GLOB folders
    LIST_DIRECTORIES true
    CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/programs/*)
  set(names "")
  foreach(folder IN LISTS folders)
    if(NOT IS_DIRECTORY ${folder})
      continue()
    endif()
    get_filename_component(name ${folder} NAME)
    if(NOT name MATCHES "^[a-z][a-z0-9]*(_[a-z0-9]+)*$")
      message(FATAL_ERROR "programs/${name}: a program's name is lower-case words joined by _")
    endif()
    set(remaining ${parts})
    while(remaining)
      list(POP_FRONT remaining file what)
      string(REPLACE "<name>" ${name} file ${file})
      if(NOT EXISTS ${folder}/${file})
        message(FATAL_ERROR "${name}: programs/${name}/${file} is missing: ${what}")
      endif()
      # The expected output may be empty; a page's text may not.
      if(file MATCHES "[.]txt$")
        file(STRINGS ${folder}/${file} lines)
        list(LENGTH lines count)
        if(NOT count EQUAL 1)
          message(FATAL_ERROR "${name}: programs/${name}/${file} must be one line: ${what}")
        endif()
      endif()
    endwhile()
    list(APPEND names ${name})
  endforeach()
  if(NOT names)
    message(FATAL_ERROR "No program in ${PROJECT_SOURCE_DIR}/programs")
  endif()
  set(${out_var}
      ${names}
      PARENT_SCOPE)
endfunction()

# suite_program(<name>): the console program built from programs/<name>/<name>.cpp.
function(suite_program name)
  add_executable(${name} ${PROJECT_SOURCE_DIR}/programs/${name}/${name}.cpp)
  target_compile_definitions(${name} PRIVATE SUITE_PROGRAM_NAME="${name}")
  target_link_libraries(${name} PRIVATE suite_support suite_build_flags)
  if(suite_link_script)
    set_property(
      TARGET ${name}
      APPEND
      PROPERTY LINK_DEPENDS ${suite_link_script})
  endif()
  if(SUITE_RUNTIME_NOTICES AND CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
    set_property(
      TARGET ${name}
      PROPERTY CXX_LINKER_LAUNCHER ${PROJECT_SOURCE_DIR}/cmake/link_inputs.py
               ${SUITE_LINK_RECORDS_DIR}/${name}.inputs ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR}
               --)
  endif()
  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()
