# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
# With SUITE_AUTHENTICODE_CERT and SUITE_AUTHENTICODE_KEY, each Windows program is signed by
# osslsigncode (SHA-256) where it is installed, after the install stripped it: the archives, the
# SBOMs and the installers of a release then hold the signed programs. The signing time is the
# release's (SOURCE_DATE_EPOCH where set), and RSA's signatures depend on nothing else, so two
# signings give the same bytes.
if(SUITE_AUTHENTICODE_CERT STREQUAL "" AND SUITE_AUTHENTICODE_KEY STREQUAL "")
  return()
endif()
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Windows")
  message(FATAL_ERROR "SUITE_AUTHENTICODE_CERT and _KEY sign Windows programs, and this build "
                      "makes ${CMAKE_SYSTEM_NAME} programs")
endif()
foreach(file IN ITEMS SUITE_AUTHENTICODE_CERT SUITE_AUTHENTICODE_KEY)
  if(NOT IS_ABSOLUTE "${${file}}"
     OR NOT EXISTS "${${file}}"
     OR IS_DIRECTORY "${${file}}")
    message(FATAL_ERROR "${file} is '${${file}}', not a file's absolute path: Authenticode "
                        "needs both the certificate and its key")
  endif()
endforeach()
find_program(SUITE_OSSLSIGNCODE_EXECUTABLE osslsigncode)
if(NOT SUITE_OSSLSIGNCODE_EXECUTABLE)
  message(FATAL_ERROR "osslsigncode is not installed (Debian's osslsigncode): it signs the "
                      "Windows programs SUITE_AUTHENTICODE_CERT names")
endif()
set(sign_script ${PROJECT_BINARY_DIR}/suite_sign_programs.cmake)
# The paths go into the script as bracket arguments, so that no character of theirs is read.
file(
  CONFIGURE
  OUTPUT
  ${sign_script}
  CONTENT
  [==[set(epoch "$ENV{SOURCE_DATE_EPOCH}")
if(epoch STREQUAL "")
  set(epoch "@SUITE_RELEASE_EPOCH@")
endif()
foreach(program IN ITEMS @SUITE_PROGRAMS@)
  set(file "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/@CMAKE_INSTALL_BINDIR@")
  string(APPEND file "/${program}@CMAKE_EXECUTABLE_SUFFIX@")
  file(REMOVE "${file}.signed")
  execute_process(
    COMMAND [=[@SUITE_OSSLSIGNCODE_EXECUTABLE@]=] sign -certs [=[@SUITE_AUTHENTICODE_CERT@]=]
            -key [=[@SUITE_AUTHENTICODE_KEY@]=] -h sha256 -time "${epoch}" -in "${file}"
            -out "${file}.signed"
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    file(REMOVE "${file}.signed")
    string(STRIP "${out}" out)
    message(FATAL_ERROR "osslsigncode could not sign ${file}: ${out}")
  endif()
  file(RENAME "${file}.signed" "${file}")
  # osslsigncode writes a plain file: the program's modes again.
  file(CHMOD "${file}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
       WORLD_READ WORLD_EXECUTE)
endforeach()
]==]
  @ONLY)
install(SCRIPT ${sign_script})
