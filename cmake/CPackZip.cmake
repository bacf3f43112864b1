# Run by CPack (CPACK_POST_BUILD_SCRIPTS) after it made a .zip. CMake's zip writer records each
# file's inode change time, which no one can set, so two packs of one tree would differ: the
# archive is written again from the staged tree by Info-ZIP's zip, without those extra fields
# (-X) and with the members in name order. A zip holds local times: TZ=UTC keeps them alike.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "[.]zip$")
    continue()
  endif()
  get_filename_component(name "${package}" NAME_WLE)
  file(REMOVE "${package}")
  file(
    GLOB_RECURSE members
    LIST_DIRECTORIES false
    RELATIVE "${CPACK_TOPLEVEL_DIRECTORY}"
    "${CPACK_TOPLEVEL_DIRECTORY}/${name}/*")
  list(SORT members)
  list(JOIN members "\n" listing)
  file(WRITE "${CPACK_TOPLEVEL_DIRECTORY}/members.txt" "${listing}\n")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env TZ=UTC "${CPACK_SUITE_ZIP}" -q -X -D -9 "${package}" -@
    WORKING_DIRECTORY "${CPACK_TOPLEVEL_DIRECTORY}"
    INPUT_FILE "${CPACK_TOPLEVEL_DIRECTORY}/members.txt" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
