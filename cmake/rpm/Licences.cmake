# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
# Moves the licences of an RPM package's staged tree from its documentation folder to
# share/licenses/<name>/, where the RPM distributions keep them, and lists each there as %license
# in CPACK_RPM_USER_FILELIST: rpm installs a %license file even with --excludedocs (dnf's
# tsflags=nodocs, the default of Fedora's and RHEL's container images), which leaves out every
# %doc file, and everything under /usr/share/doc is one. The licences are the suite's LICENSE, the
# third-party notices of the runtime code linked into the programs and glibc-source.txt, which
# says where glibc's source is, as its licence asks. The rest of the documentation stays.
#
# Run by `cpack -G RPM` once it has staged the files (CPACK_PRE_BUILD_SCRIPTS, from
# CPackGenerator.cmake), and by the source RPM's %install (cmake -DSTAGED=... -DNAME=... -P),
# so that a package rebuilt from it holds the same files.
#   STAGED  the staged tree's /usr, or CPack's staging folder and prefix
#   NAME    the package's name, that of its documentation folder
if(NOT DEFINED STAGED)
  set(STAGED "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
  set(NAME "${CPACK_RPM_PACKAGE_NAME}")
endif()
set(doc "${STAGED}/share/doc/${NAME}")
set(licences "${STAGED}/share/licenses/${NAME}")
file(MAKE_DIRECTORY "${licences}")
foreach(item IN ITEMS LICENSE glibc-source.txt third-party)
  if(EXISTS "${doc}/${item}")
    file(RENAME "${doc}/${item}" "${licences}/${item}")
  endif()
endforeach()
# The files' paths as installed, in name order; the folders CPack lists itself.
include("${CMAKE_CURRENT_LIST_DIR}/../ListFolder.cmake")
suite_list_folder(moved "${licences}")
set(CPACK_RPM_USER_FILELIST "")
foreach(file IN LISTS moved)
  if(NOT IS_DIRECTORY "${licences}/${file}")
    list(APPEND CPACK_RPM_USER_FILELIST "%license /usr/share/licenses/${NAME}/${file}")
  endif()
endforeach()
