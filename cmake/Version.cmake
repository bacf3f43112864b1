# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
# The release this version is: project(VERSION) and the newest entry of cmake/debian/changelog,
# which must name that version. Its date is the manual pages' date, and the time of every file
# in a package where SOURCE_DATE_EPOCH is unset: SUITE_RELEASE_DATE (YYYY-MM-DD) and
# SUITE_RELEASE_EPOCH (its midnight, UTC, in seconds).
set(changelog ${PROJECT_SOURCE_DIR}/cmake/debian/changelog)
set_property(
  DIRECTORY ${PROJECT_SOURCE_DIR}
  APPEND
  PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
file(STRINGS ${changelog} entry_lines)
list(GET entry_lines 0 heading)
if(NOT heading MATCHES "^console-suite \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "${changelog}: its newest entry is not for version ${PROJECT_VERSION}, "
                      "the version CMakeLists.txt gives: add one")
endif()
set(trailer "")
foreach(line IN LISTS entry_lines)
  if(line MATCHES "^ -- ")
    set(trailer "${line}")
    break()
  endif()
endforeach()
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
if(NOT trailer MATCHES
   ">  [A-Z][a-z][a-z], ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "${changelog}: the newest entry has no trailer line with its date")
endif()
set(day ${CMAKE_MATCH_1})
set(year ${CMAKE_MATCH_3})
list(FIND months ${CMAKE_MATCH_2} month)
if(month LESS 0)
  message(FATAL_ERROR "${changelog}: '${CMAKE_MATCH_2}' in the newest entry's date is no month")
endif()
math(EXPR month "${month} + 1")
if(day LESS 10)
  set(day_text 0${day})
else()
  set(day_text ${day})
endif()
if(month LESS 10)
  set(month_text 0${month})
else()
  set(month_text ${month})
endif()
set(SUITE_RELEASE_DATE ${year}-${month_text}-${day_text})

# Days since 1970-01-01 of a date of the Gregorian calendar (years 1970 on), counted from March
# so that a leap day ends the year.
if(month LESS_EQUAL 2)
  math(EXPR y "${year} - 1")
  math(EXPR m "${month} + 9")
else()
  set(y ${year})
  math(EXPR m "${month} - 3")
endif()
math(EXPR era "${y} / 400")
math(EXPR yoe "${y} - ${era} * 400")
math(EXPR doy "(153 * ${m} + 2) / 5 + ${day} - 1")
math(EXPR doe "${yoe} * 365 + ${yoe} / 4 - ${yoe} / 100 + ${doy}")
math(EXPR SUITE_RELEASE_EPOCH "(${era} * 146097 + ${doe} - 719468) * 86400")
