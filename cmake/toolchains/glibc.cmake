# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
# The glibc a cross-compiled Linux target's programs link: SUITE_GLIBC_DIR. Included by
# target.cmake once the compiler is known. On Debian's official architectures (the line's debian
# field) it is libc6-dev:<arch>'s, by default where multiarch installs it; a release gives the
# folder of the one it unpacked from the archive's .deb (tools/debian_runtimes.py glibc). Its
# complete source is the glibc-source package a release carries. The cross compiler's own libc.a
# comes from libc6-dev-<arch>-cross, built from a glibc whose source no package of the archive
# holds: what links it is not for distribution. Debian's i386 is built by i686's compiler, and its
# multiarch triplet is i386-linux-gnu. (The host's own compiler links the host's libc6-dev as it
# is.)
set(suite_glibc_wanted "")
if(NOT SUITE_TARGET_DEBIAN STREQUAL "-")
  string(REGEX REPLACE "^i686-" "i386-" suite_multiarch "${SUITE_TARGET}")
  set(suite_glibc_wanted "/usr/lib/${suite_multiarch}")
endif()
set(SUITE_GLIBC_DIR
    "${suite_glibc_wanted}"
    CACHE PATH
          "The glibc the programs link (libc.a, crt1.o): libc6-dev:<arch>'s; empty: the cross one")

set(suite_glibc_dir "${SUITE_GLIBC_DIR}")
if(suite_glibc_dir AND NOT EXISTS "${suite_glibc_dir}/libc.a")
  if(NOT suite_glibc_dir STREQUAL suite_glibc_wanted)
    message(FATAL_ERROR "SUITE_GLIBC_DIR: ${suite_glibc_dir} holds no libc.a")
  endif()
  # The toolchain is read more than once in a configure: it says so once.
  get_property(said GLOBAL PROPERTY suite_glibc_said)
  set_property(GLOBAL PROPERTY suite_glibc_said TRUE)
  if(NOT said)
    message(
      STATUS "${SUITE_TARGET}: libc6-dev:${SUITE_TARGET_DEBIAN} is not installed, so the "
             "programs link the cross toolchain's glibc and are not for distribution "
             "(dpkg --add-architecture ${SUITE_TARGET_DEBIAN} && "
             "apt-get install libc6-dev:${SUITE_TARGET_DEBIAN})")
  endif()
  set(suite_glibc_dir "")
endif()

# What the archive says of it (cmake/Docs.cmake): why it is not for distribution, or nothing.
set(SUITE_GLIBC_UNDISTRIBUTABLE "")
if(suite_glibc_dir)
  # The compiler's mandatory arguments: no packager's flags drop them, and the compiler finds the
  # start-up files and libc.a there first.
  list(APPEND CMAKE_CXX_COMPILER "-B${suite_glibc_dir}" "-L${suite_glibc_dir}")
else()
  string(
    CONCAT SUITE_GLIBC_UNDISTRIBUTABLE
           "They link the glibc of Debian's cross toolchain package for ${SUITE_TARGET},\n"
           "whose corresponding source no package of this machine's archive holds, so no\n"
           "release carries it.")
endif()
