# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
# The one reader of a Debian changelog, for the release's version and date (Version.cmake) and the
# RPM package's changelog (RpmChangelog.cmake).

# suite_days_since_1970(<year> <month> <day> <variable>): the days from 1970-01-01 to a date of the
# Gregorian calendar (years 1970 on), counted from March so that a leap day ends the year.
function(suite_days_since_1970 year month day variable)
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
  math(EXPR days "${era} * 146097 + ${doe} - 719468")
  set(${variable}
      ${days}
      PARENT_SCOPE)
endfunction()

# suite_read_changelog(<changelog> <prefix>): the entries of a Debian changelog in its order, newest
# first. Sets <prefix>_COUNT and, for each entry <i> from 0:
#   <prefix>_<i>_PACKAGE, _VERSION  from its heading
#   <prefix>_<i>_CHANGES            its lines "  * ..." and "    ...", each ending in a line feed
#   <prefix>_<i>_MAINTAINER         its trailer's "name <address>"
#   <prefix>_<i>_DATE               its trailer's date as written: "Tue, 22 Dec 2026 00:00:00 +0000"
#   <prefix>_<i>_WEEKDAY, _DAY, _MONTH_NAME, _YEAR  of that date ("Tue", "22", "Dec", "2026"), the
#                                   day without a leading zero
#   <prefix>_<i>_MONTH              that month's number, 1 to 12
#   <prefix>_<i>_DAYS               the days from 1970-01-01 to that day
# An entry without a trailer that dates it, or dated before the entry below it, fails the
# configure: the newest entry's date is the release's, which an older one must not pass.
function(suite_read_changelog changelog prefix)
  set_property(
    DIRECTORY ${PROJECT_SOURCE_DIR}
    APPEND
    PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  set(parts PACKAGE VERSION CHANGES MAINTAINER DATE WEEKDAY DAY MONTH_NAME YEAR MONTH DAYS)
  # Debian's form of a date: the time, and its offset from UTC, which the order of entries counts.
  string(
    CONCAT
      date_form "^([A-Z][a-z][a-z]), 0?([0-9][0-9]?) ([A-Z][a-z][a-z]) "
      "([0-9][0-9][0-9][0-9]) ([0-9][0-9]):([0-9][0-9]):([0-9][0-9]) ([+-][0-9][0-9][0-9][0-9])$")
  file(STRINGS ${changelog} lines)
  set(count 0)
  # The entry being read, until its trailer.
  set(entry "")
  set(which "")
  set(fields "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([a-z0-9][a-z0-9.+-]*) \\(([^)]+)\\) ")
      if(entry)
        message(FATAL_ERROR "${changelog}: ${which} has no trailer line with its date")
      endif()
      set(entry ${prefix}_${count})
      set(${entry}_PACKAGE "${CMAKE_MATCH_1}")
      set(${entry}_VERSION "${CMAKE_MATCH_2}")
      set(${entry}_CHANGES "")
      if(count EQUAL 0)
        set(which "the newest entry")
      else()
        set(which "the entry for ${${entry}_VERSION}")
      endif()
    elseif(line MATCHES "^ -- ")
      if(NOT entry)
        message(FATAL_ERROR "${changelog}: a trailer line before any entry: ${line}")
      endif()
      if(NOT line MATCHES "^ -- (.*>)  (.*)$")
        message(FATAL_ERROR "${changelog}: ${which} has no trailer line with its date")
      endif()
      set(${entry}_MAINTAINER "${CMAKE_MATCH_1}")
      set(${entry}_DATE "${CMAKE_MATCH_2}")
      if(NOT ${entry}_DATE MATCHES "${date_form}")
        message(FATAL_ERROR "${changelog}: ${which} has no trailer line with its date")
      endif()
      set(${entry}_WEEKDAY ${CMAKE_MATCH_1})
      set(${entry}_DAY ${CMAKE_MATCH_2})
      set(${entry}_MONTH_NAME ${CMAKE_MATCH_3})
      set(${entry}_YEAR ${CMAKE_MATCH_4})
      set(seconds "${CMAKE_MATCH_5} * 3600 + ${CMAKE_MATCH_6} * 60 + ${CMAKE_MATCH_7}")
      string(SUBSTRING ${CMAKE_MATCH_8} 0 1 sign)
      string(SUBSTRING ${CMAKE_MATCH_8} 1 2 offset_hours)
      string(SUBSTRING ${CMAKE_MATCH_8} 3 2 offset_minutes)
      list(FIND months ${${entry}_MONTH_NAME} month)
      if(month LESS 0)
        message(FATAL_ERROR "${changelog}: '${${entry}_MONTH_NAME}' in ${which}'s date is no month")
      endif()
      math(EXPR month "${month} + 1")
      set(${entry}_MONTH ${month})
      suite_days_since_1970(${${entry}_YEAR} ${month} ${${entry}_DAY} ${entry}_DAYS)
      # The moment, in seconds since 1970 UTC: the local time less its offset.
      math(EXPR offset "(${sign}1) * (${offset_hours} * 3600 + ${offset_minutes} * 60)")
      math(EXPR moment_${count} "${${entry}_DAYS} * 86400 + ${seconds} - ${offset}")
      foreach(part IN LISTS parts)
        list(APPEND fields ${entry}_${part})
      endforeach()
      if(count GREATER 0)
        math(EXPR above "${count} - 1")
        set(newer ${prefix}_${above})
        if(moment_${above} LESS moment_${count})
          message(
            FATAL_ERROR
              "${changelog}: the entry for ${${newer}_VERSION} is dated ${${newer}_DATE}, before "
              "the entry below it, for ${${entry}_VERSION}, dated ${${entry}_DATE}: "
              "newer entries come first")
        endif()
      endif()
      math(EXPR count "${count} + 1")
      set(entry "")
    elseif(entry AND line MATCHES "^(  \\* |    )")
      string(APPEND ${entry}_CHANGES "${line}\n")
    endif()
  endforeach()
  if(entry)
    message(FATAL_ERROR "${changelog}: ${which} has no trailer line with its date")
  endif()
  set(${prefix}_COUNT ${count})
  list(APPEND fields ${prefix}_COUNT)
  foreach(field IN LISTS fields)
    set(${field}
        "${${field}}"
        PARENT_SCOPE)
  endforeach()
endfunction()
