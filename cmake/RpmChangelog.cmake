# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
# suite_rpm_changelog(<debian changelog> <output> <release>): writes the RPM package's %changelog
# from the Debian changelog, the one list of versions, newest first: each entry as
# "* Tue Dec 22 2026 <maintainer> - <version>-<release>" and its items as "- ..." lines. Without
# it CPack writes a changelog of its own, with another name and date.
function(suite_rpm_changelog changelog output release)
  set_property(
    DIRECTORY ${PROJECT_SOURCE_DIR}
    APPEND
    PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
  file(STRINGS ${changelog} lines)
  set(text "")
  set(version "")
  set(items "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[a-z0-9.+-]+ \\(([^)]+)\\) ")
      set(version "${CMAKE_MATCH_1}")
      set(items "")
    elseif(line MATCHES "^  \\* (.*)")
      string(APPEND items "- ${CMAKE_MATCH_1}\n")
    elseif(line MATCHES "^    (.*)")
      string(APPEND items "  ${CMAKE_MATCH_1}\n")
    elseif(line MATCHES "^ -- (.*>)  ([A-Z][a-z][a-z]), 0?([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ")
      if(version STREQUAL "")
        message(FATAL_ERROR "${changelog}: a trailer line before any entry: ${line}")
      endif()
      string(
        APPEND
        text
        "* ${CMAKE_MATCH_2} ${CMAKE_MATCH_4} ${CMAKE_MATCH_3} ${CMAKE_MATCH_5} ${CMAKE_MATCH_1} - ${version}-${release}\n${items}\n"
      )
      set(version "")
    endif()
  endforeach()
  string(REGEX REPLACE "\n+$" "\n" text "${text}")
  file(WRITE ${output} "${text}")
endfunction()
