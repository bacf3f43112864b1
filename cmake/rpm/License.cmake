# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
# suite_rpm_license(<out_var> <licence> <shared runtime> <components.json>): the License tag of a
# target's RPM package, an SPDX expression: the suite's own licence and, for static programs, that
# of each runtime component linked into them, from the notices of the build. Read by
# cmake/CPackGenerator.cmake for the package and cmake/rpm/SourceRpm.cmake for its source RPM.
function(suite_rpm_license out_var licence shared components)
  if(NOT shared)
    if(NOT components OR NOT EXISTS "${components}")
      message(
        FATAL_ERROR
          "An RPM package of static programs names the licences of the runtime code "
          "in them, which only a build with SUITE_RUNTIME_NOTICES finds (the " "target preset)")
    endif()
    file(READ "${components}" text)
    string(JSON runtime GET "${text}" license)
    # AND binds closer than OR.
    if(runtime MATCHES " OR ")
      set(runtime "(${runtime})")
    endif()
    if(NOT runtime STREQUAL "")
      string(APPEND licence " AND ${runtime}")
    endif()
  endif()
  set(${out_var}
      "${licence}"
      PARENT_SCOPE)
endfunction()
