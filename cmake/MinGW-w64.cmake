# Cross-build for 64-bit Windows on a Linux host with MinGW-w64 (the posix thread model, which
# std::thread needs), against the libraries scripts/windows/build-deps.sh builds into its
# prefix: RFTOOL_WIN_DEPS, as a cache entry or in the environment (the script prints it).
# Programs of the build (the tests) run under Wine through scripts/windows/wine-run.sh.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(RFTOOL_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${RFTOOL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${RFTOOL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${RFTOOL_MINGW_TRIPLE}-windres)

if(NOT RFTOOL_WIN_DEPS)
  set(RFTOOL_WIN_DEPS "$ENV{RFTOOL_WIN_DEPS}")
endif()
if(NOT EXISTS "${RFTOOL_WIN_DEPS}/.complete")
  message(FATAL_ERROR "No finished Windows dependency prefix at '${RFTOOL_WIN_DEPS}': run "
                      "scripts/windows/build-deps.sh and set RFTOOL_WIN_DEPS to the folder it "
                      "prints")
endif()
set(RFTOOL_WIN_DEPS "${RFTOOL_WIN_DEPS}" CACHE PATH "Prefix of the Windows libraries")
# The compile checks of project() and find_package() run this file again.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES RFTOOL_WIN_DEPS)

set(CMAKE_FIND_ROOT_PATH ${RFTOOL_WIN_DEPS} /usr/${RFTOOL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config sees the prefix's files only (libsodium), never the host's.
set(ENV{PKG_CONFIG_LIBDIR} "${RFTOOL_WIN_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_CURRENT_LIST_DIR}/../scripts/windows/wine-run.sh ${RFTOOL_WIN_DEPS})
