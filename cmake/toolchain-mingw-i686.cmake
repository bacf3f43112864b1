# 32-bit Windows console programs, cross-compiled with mingw-w64 and run under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(SUITE_TARGET_TRIPLE i686-w64-mingw32)
set(CMAKE_CXX_COMPILER ${SUITE_TARGET_TRIPLE}-g++)
set(CMAKE_RC_COMPILER ${SUITE_TARGET_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${SUITE_TARGET_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Tests run the programs through wine, with its prefix kept inside the build tree and its
# diagnostics silenced so that only the programs' own output is compared. The DLL overrides
# stop it from offering to install Mono and Gecko when it creates the prefix.
find_program(SUITE_WINE_EXECUTABLE wine)
if(SUITE_WINE_EXECUTABLE)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      env WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
      ${SUITE_WINE_EXECUTABLE})
  # Creating the prefix once, before the tests, keeps its messages out of their output.
  set(SUITE_EMULATOR_SETUP wineboot --init)
endif()
