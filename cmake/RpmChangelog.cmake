# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
# suite_rpm_changelog(<debian changelog> <output> <release>): writes the RPM package's %changelog
# from the Debian changelog, the one list of versions, newest first: each entry as
# "* Tue Dec 22 2026 <maintainer> - <version>-<release>" and its items as "- ..." lines. Without
# it CPack writes a changelog of its own, with another name and date.
include(${CMAKE_CURRENT_LIST_DIR}/Changelog.cmake)
function(suite_rpm_changelog changelog output release)
  suite_read_changelog(${changelog} entry)
  set(text "")
  set(index 0)
  while(index LESS entry_COUNT)
    set(e entry_${index})
    # An item's first line "  * ..." becomes "- ...", a line that goes on with it "  ...".
    set(items "\n${${e}_CHANGES}")
    string(REPLACE "\n  * " "\n- " items "${items}")
    string(REPLACE "\n    " "\n  " items "${items}")
    string(SUBSTRING "${items}" 1 -1 items)
    string(
      APPEND
      text
      "* ${${e}_WEEKDAY} ${${e}_MONTH_NAME} ${${e}_DAY} ${${e}_YEAR} ${${e}_MAINTAINER} - ${${e}_VERSION}-${release}\n${items}\n"
    )
    math(EXPR index "${index} + 1")
  endwhile()
  string(REGEX REPLACE "\n+$" "\n" text "${text}")
  file(WRITE ${output} "${text}")
endfunction()
