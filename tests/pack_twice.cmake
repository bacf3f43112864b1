# SPDX-FileCopyrightText: 2026 the console_suite developers
# SPDX-License-Identifier: MIT
# suite_pack_twice(<first_var> <what> <ending> [<cpack option>...]): packs BUILD_DIR's tree
# twice, as `cpack` in it does, under umask 022, into the tree itself, and under umask 077 into
# WORK_DIR/077, at another path. Each must make one file whose name ends in <ending> in the folder
# it packs into, and both the same bytes. <first_var> gets the tree's; <what> names the command in
# the messages. Reads BUILD_DIR, WORK_DIR, CPACK and PYTHON.

# suite_packages(<out_var> <folder> <ending>): the files in <folder> whose names end in <ending>.
function(suite_packages out_var folder ending)
  set(made "")
  if(IS_DIRECTORY "${folder}")
    execute_process(
      COMMAND "${PYTHON}" -S "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/list_folder.py" names "${folder}"
              "${ending}" OUTPUT_VARIABLE names COMMAND_ERROR_IS_FATAL ANY)
    string(REPLACE "\n" ";" names "${names}")
    foreach(name IN LISTS names)
      if(NOT name STREQUAL "")
        list(APPEND made "${folder}/${name}")
      endif()
    endforeach()
  endif()
  set(${out_var}
      "${made}"
      PARENT_SCOPE)
endfunction()

function(suite_pack_twice first_var what ending)
  set(made_files "")
  foreach(umask IN ITEMS 022 077)
    if(umask STREQUAL "022")
      set(folder "${BUILD_DIR}")
    else()
      set(folder "${WORK_DIR}/${umask}")
    endif()
    # A package an earlier run left would be counted as this one's.
    suite_packages(stale "${folder}" "${ending}")
    if(stale)
      file(REMOVE ${stale})
    endif()
    execute_process(
      COMMAND sh -c "umask ${umask} && exec \"$@\"" sh "${CPACK}" ${ARGN} --config
              "${BUILD_DIR}/CPackConfig.cmake" -B "${folder}"
      RESULT_VARIABLE status
      OUTPUT_VARIABLE output
      ERROR_VARIABLE output)
    suite_packages(made "${folder}" "${ending}")
    list(LENGTH made count)
    if(NOT status EQUAL 0 OR NOT count EQUAL 1)
      message(
        FATAL_ERROR
          "${what} under umask ${umask} made ${count} files ending in ${ending}, not one:\n"
          "${output}")
    endif()
    list(APPEND made_files ${made})
  endforeach()
  list(GET made_files 0 first)
  list(GET made_files 1 second)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${first}" "${second}"
                  RESULT_VARIABLE differ)
  if(differ)
    message(FATAL_ERROR "${what} under umask 022 and 077 gives other bytes: ${first} ${second}")
  endif()
  set(${first_var}
      "${first}"
      PARENT_SCOPE)
endfunction()
