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

# A static position-independent program needs -static-pie: -static with -pie links a
# position-dependent one, and -pie after -static-pie asks for a dynamic loader again. Only ELF
# toolchains whose C library has the start-up file for it (glibc's rcrt1.o) can link one.
set(SUITE_STATIC_PIE OFF)
if(CMAKE_POSITION_INDEPENDENT_CODE
   AND NOT SUITE_SHARED_RUNTIME
   AND CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF"
   AND CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
  include(CheckLinkerFlag)
  check_linker_flag(CXX -static-pie SUITE_LINKER_TAKES_STATIC_PIE)
  if(SUITE_LINKER_TAKES_STATIC_PIE)
    set(SUITE_STATIC_PIE ON)
    set(CMAKE_CXX_LINK_OPTIONS_PIE ${CMAKE_CXX_COMPILE_OPTIONS_PIE} -static-pie)
  else()
    message(WARNING "The toolchain cannot link -static-pie: the static programs are not PIE")
  endif()
endif()

set(gnu_like $<CXX_COMPILER_ID:GNU,Clang>)
# The warnings go first, so that a packager's CMAKE_CXX_FLAGS can still turn one off.
if(CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
  list(JOIN SUITE_WARNING_FLAGS " " warnings)
  string(PREPEND CMAKE_CXX_FLAGS "${warnings} ")
endif()

add_library(suite_build_flags INTERFACE)
target_compile_features(suite_build_flags INTERFACE cxx_std_17)
# The programs' debug information and file names name the source and build folders as "." and
# "build", wherever they are: the same bytes from any folder, a path with a space or an "@" too
# (where dpkg-buildflags gives no map of its own).
target_compile_options(
  suite_build_flags INTERFACE "$<${gnu_like}:-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.>"
                              "$<${gnu_like}:-ffile-prefix-map=${PROJECT_BINARY_DIR}=build>")
if(NOT SUITE_SHARED_RUNTIME)
  # Self-contained programs: nothing but the kernel (or the system DLLs) is needed at run time.
  # Dropping the unused parts of the static runtimes keeps them small.
  target_link_options(
    suite_build_flags INTERFACE
    "$<${gnu_like}:$<$<NOT:$<OR:$<PLATFORM_ID:WASI>,$<BOOL:${SUITE_STATIC_PIE}>>>:-static>>"
    "$<${gnu_like}:LINKER:--gc-sections>")
  # The start-up code first, in a few pages: a run maps less of the program and starts sooner.
  # The order was profiled on x86-64 with g++ and libstdc++, and means nothing elsewhere.
  if(SUITE_STARTUP_ORDER
     AND CMAKE_SYSTEM_NAME STREQUAL "Linux"
     AND CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64"
     AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(startup_order ${CMAKE_CURRENT_LIST_DIR}/startup-order.ld)
    # CMake escapes a "$" in a link option wrongly for both make and Ninja: the linker would be
    # given another path, and the programs would start slower with no more than a warning.
    string(FIND "${startup_order}" "$" dollar)
    if(NOT dollar EQUAL -1)
      message(FATAL_ERROR "CMake cannot give the linker a path that holds a \"$\": "
                          "${startup_order}; -DSUITE_STARTUP_ORDER=OFF builds without it")
    endif()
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

# The platform's mitigations, named in every build (the presets, the release, the Debian package)
# rather than left to a linker's defaults; tests/check_binary.cmake checks them.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  # A stack that cannot be executed. glibc's mips start-up code asks for an executable one, for
  # kernels before 4.8, which ran a floating-point branch's delay-slot instruction on the stack;
  # hppa's objects do not say, which the linker takes as the same request, for kernels before
  # 5.18, which wrote the return from a signal handler there (the programs install no handler);
  # powerpc64's do not say either, and get no header at all, leaving it to the kernel.
  target_link_options(suite_build_flags INTERFACE "$<${gnu_like}:LINKER:-z,noexecstack>")
elseif(WIN32)
  # Address space randomisation (which needs the relocation table --dynamicbase keeps), no
  # execution of data, no per-session compatibility shims. 32-bit: GNU ld cannot write a table
  # of safe exception handlers, and the programs install none, so the header says they use none;
  # 64-bit: randomisation over the whole address space.
  target_link_options(suite_build_flags INTERFACE "LINKER:--dynamicbase,--nxcompat,--tsaware")
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    target_link_options(suite_build_flags INTERFACE "LINKER:--high-entropy-va")
  else()
    target_link_options(suite_build_flags INTERFACE "LINKER:--no-seh")
  endif()
endif()

# Where each program's link records the runtime files it used (cmake/RuntimeNotices.cmake), and
# the Python that records it.
set(SUITE_LINK_RECORDS_DIR ${PROJECT_BINARY_DIR}/runtime-components)
if(SUITE_RUNTIME_NOTICES)
  suite_find_python3()
endif()

# suite_check_prose(<name> <folder>): the summary and the text of what a program writes, which
# its manual page and its Windows version information show, say what its expected output holds:
# each text they quote ("...") is in it as it stands, and each number they name outside a quote is
# one of its numbers. A number is a run of digits with a decimal part or none, taken whole, so
# that "1" is not found in "13". Else the configure fails, naming the file.
function(suite_check_prose name folder)
  set(number_form "[0-9]+([.][0-9]+)?")
  file(READ ${folder}/expected.out bytes)
  string(REGEX MATCHALL "${number_form}" written "${bytes}")
  set(output "programs/${name}/expected.out")
  foreach(file IN ITEMS summary.txt writes.txt)
    file(STRINGS ${folder}/${file} text)
    string(REGEX MATCHALL "\"[^\"]*\"" quotes "${text}")
    foreach(quoted IN LISTS quotes)
      string(REGEX REPLACE "^\"(.*)\"$" "\\1" inner "${quoted}")
      string(FIND "${bytes}" "${inner}" at)
      if(at EQUAL -1)
        message(FATAL_ERROR "${name}: programs/${name}/${file} quotes ${quoted}, "
                            "a text ${output} does not hold")
      endif()
    endforeach()
    string(REGEX REPLACE "\"[^\"]*\"" " " unquoted "${text}")
    string(REGEX MATCHALL "${number_form}" numbers "${unquoted}")
    foreach(number IN LISTS numbers)
      if(NOT number IN_LIST written)
        message(FATAL_ERROR "${name}: programs/${name}/${file} names ${number}, "
                            "a number ${output} does not hold")
      endif()
    endforeach()
  endforeach()
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/ListFolder.cmake)

# suite_find_programs(<out_var>): the names of the programs, one a folder of programs/. A folder
# holds everything that is its program's alone; one that lacks a part fails here, naming it, rather
# than giving a program that is never tested or a manual page with a hole in it.
function(suite_find_programs out_var)
  set(parts
      "<name>.cpp" "the source" expected.out "the expected standard output" summary.txt
      "the manual page's one-line summary" writes.txt "the manual page's text of what it writes")
  # The names CMake reserves for its own targets (policy CMP0037, in any generator, with testing
  # and CPack on), and the build's folders and files at the top of the build tree: the one list.
  set(taken
      all
      changelog
      clean
      copyright
      depend
      edit_cache
      help
      install
      list_install_components
      man
      package
      package_source
      preinstall
      rebuild_cache
      support
      test
      tests)
  # A folder added or removed changes programs/ itself, which configures again.
  set(programs ${PROJECT_SOURCE_DIR}/programs)
  suite_list_folder(entries ${programs})
  set_property(
    DIRECTORY ${PROJECT_SOURCE_DIR}
    APPEND
    PROPERTY CMAKE_CONFIGURE_DEPENDS ${programs})
  set(names "")
  foreach(name IN LISTS entries)
    set(folder ${programs}/${name})
    string(FIND "${name}" "/" slash)
    if(NOT slash EQUAL -1 OR NOT IS_DIRECTORY ${folder})
      continue()
    endif()
    if(NOT name MATCHES "^[a-z][a-z0-9]*(_[a-z0-9]+)*$")
      message(FATAL_ERROR "programs/${name}: a program's name is lower-case words joined by _")
    endif()
    # A program is a target and a file at the top of the build tree: no name CMake keeps for its
    # own targets, none of the build's own (suite_*), and none of its folders there.
    if(name IN_LIST taken OR name MATCHES "^suite_")
      message(FATAL_ERROR "programs/${name}: the build keeps the name ${name} for its own use")
    endif()
    set(remaining ${parts})
    while(remaining)
      list(POP_FRONT remaining file what)
      string(REPLACE "<name>" ${name} file ${file})
      if(NOT EXISTS ${folder}/${file})
        message(FATAL_ERROR "${name}: programs/${name}/${file} is missing: ${what}")
      endif()
      # The expected output may be empty, but its lines end in LF alone: the tests turn them into
      # CR LF for Windows. A page's text may not be empty, and holds no ";", CMake's list
      # separator, nor, in the summary, a backslash.
      # The texts are read while configuring: a change to one configures again.
      if(NOT file MATCHES "[.]cpp$")
        set_property(
          DIRECTORY ${PROJECT_SOURCE_DIR}
          APPEND
          PROPERTY CMAKE_CONFIGURE_DEPENDS ${folder}/${file})
      endif()
      if(file STREQUAL "expected.out")
        file(READ ${folder}/${file} bytes HEX)
        if(bytes MATCHES "^(..)*0d")
          message(FATAL_ERROR "${name}: programs/${name}/${file} holds a CR: its lines end in LF")
        endif()
      elseif(file MATCHES "[.]txt$")
        file(READ ${folder}/${file} text)
        if(text MATCHES ";")
          message(FATAL_ERROR "${name}: programs/${name}/${file} holds a \";\": ${what}")
        endif()
        # The summary also goes, as it stands, into the Windows version information.
        if(file STREQUAL "summary.txt" AND text MATCHES "\\\\")
          message(FATAL_ERROR "${name}: programs/${name}/${file} holds a backslash: ${what}")
        endif()
        file(STRINGS ${folder}/${file} lines)
        list(LENGTH lines count)
        if(NOT count EQUAL 1)
          message(FATAL_ERROR "${name}: programs/${name}/${file} must be one line: ${what}")
        endif()
      endif()
    endwhile()
    suite_check_prose(${name} ${folder})
    list(APPEND names ${name})
  endforeach()
  if(NOT names)
    message(FATAL_ERROR "No program in ${PROJECT_SOURCE_DIR}/programs")
  endif()
  set(${out_var}
      ${names}
      PARENT_SCOPE)
endfunction()

# What the install's strip leaves and a second strip removes. A Debian package's programs lose
# .comment and .note, as dh_strip does. binutils' strip gives a Windows program a PE time stamp,
# the current time or SOURCE_DATE_EPOCH, where the link wrote 0; the second strip, with
# SOURCE_DATE_EPOCH=0, writes 0 again.
set(suite_strip_again "")
if(SUITE_DEBIAN_PACKAGE)
  set(suite_strip_again --remove-section=.comment --remove-section=.note)
endif()

# suite_program_summary(<name> <variable>): the program's one-line summary, as the NAME section
# of its manual page gives it.
function(suite_program_summary name variable)
  file(STRINGS ${PROJECT_SOURCE_DIR}/programs/${name}/summary.txt summary)
  set(${variable}
      "${summary}"
      PARENT_SCOPE)
endfunction()

if(WIN32)
  # Every program carries the version information that Windows shows in its properties.
  enable_language(RC)
  # windres runs its preprocessor through the shell, with the folder of each .rc file in an -I
  # it does not quote: a build folder whose path a shell would read as more than one word, or
  # as a command, is refused rather than run.
  if(CMAKE_BINARY_DIR MATCHES "[^-A-Za-z0-9/._+,=@%]")
    message(
      FATAL_ERROR
        "the build folder ${CMAKE_BINARY_DIR} holds a character the shell "
        "reads, and windres would give it to one: build the Windows programs "
        "in a folder whose path holds only letters, digits and -/._+,=@%")
  endif()
  file(
    STRINGS ${PROJECT_SOURCE_DIR}/LICENSE SUITE_RC_COPYRIGHT
    REGEX "^Copyright "
    LIMIT_COUNT 1)
  string(REGEX REPLACE "^Copyright [^0-9]*[0-9]+ " "" SUITE_RC_COMPANY "${SUITE_RC_COPYRIGHT}")
  # FILEVERSION wants four numbers.
  set(SUITE_RC_VERSION ${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH})
  if(PROJECT_VERSION_TWEAK)
    string(APPEND SUITE_RC_VERSION ",${PROJECT_VERSION_TWEAK}")
  else()
    string(APPEND SUITE_RC_VERSION ",0")
  endif()
endif()

# suite_program(<name>): the console program built from programs/<name>/<name>.cpp.
function(suite_program name)
  add_executable(${name} ${PROJECT_SOURCE_DIR}/programs/${name}/${name}.cpp)
  if(WIN32)
    set(SUITE_RC_NAME ${name})
    suite_program_summary(${name} SUITE_RC_SUMMARY)
    # A quote in a resource string is written twice.
    string(REPLACE "\"" "\"\"" SUITE_RC_SUMMARY "${SUITE_RC_SUMMARY}")
    configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${name}.rc @ONLY)
    target_sources(${name} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${name}.rc)
  endif()
  target_compile_definitions(${name} PRIVATE SUITE_PROGRAM_NAME="${name}")
  target_link_libraries(${name} PRIVATE suite_support suite_build_flags)
  if(suite_link_script)
    set_property(
      TARGET ${name}
      APPEND
      PROPERTY LINK_DEPENDS ${suite_link_script})
    # The link's map, where a developer's test sees what the order took.
    if(SUITE_DEVELOPER_MODE)
      target_link_options(${name} PRIVATE "LINKER:-Map=${CMAKE_CURRENT_BINARY_DIR}/${name}.map")
    endif()
  endif()
  if(SUITE_RUNTIME_NOTICES)
    set(launcher ${PROJECT_SOURCE_DIR}/tools/provenance/link_inputs.py)
    set_property(
      TARGET ${name} PROPERTY CXX_LINKER_LAUNCHER ${SUITE_PYTHON3} ${launcher}
                              ${SUITE_LINK_RECORDS_DIR}/${name}.inputs ${PROJECT_BINARY_DIR} --)
    # Its record changes with it: linked again.
    set_property(
      TARGET ${name}
      APPEND
      PROPERTY LINK_DEPENDS ${launcher})
  endif()
  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # `--strip` runs CMAKE_STRIP with no options; some programs are stripped again after it.
  if(CMAKE_STRIP AND (WIN32 OR SUITE_DEBIAN_PACKAGE))
    set(installed "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}")
    install(
      CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(
    COMMAND \"${CMAKE_COMMAND}\" -E env SOURCE_DATE_EPOCH=0 \"${CMAKE_STRIP}\" ${suite_strip_again}
            \"${installed}/$<TARGET_FILE_NAME:${name}>\" COMMAND_ERROR_IS_FATAL ANY)
endif()")
  endif()
endfunction()
