# Build settings shared by every target of the suite, and the one way a program is declared.

set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)

# Position-dependent code starts faster: a static non-PIE binary has nothing to relocate.
set(CMAKE_POSITION_INDEPENDENT_CODE OFF)
include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)

add_library(suite_build_flags INTERFACE)
target_compile_options(suite_build_flags INTERFACE -Wall -Wextra -Wpedantic -Wconversion -Wshadow)
if(NOT SUITE_SHARED_RUNTIME)
  # Self-contained programs: nothing but the kernel (or the system DLLs) is needed at run time.
  target_link_options(suite_build_flags INTERFACE -static)
endif()

# suite_program(<name>): the console program built from programs/<name>/<name>.cpp.
function(suite_program name)
  add_executable(${name} ${PROJECT_SOURCE_DIR}/programs/${name}/${name}.cpp)
  target_compile_definitions(${name} PRIVATE SUITE_PROGRAM_NAME="${name}")
  target_link_libraries(${name} PRIVATE suite_support suite_build_flags)
  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()
