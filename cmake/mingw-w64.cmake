# Cross-build for Windows with Debian's mingw-w64 toolchain, for the
# architecture TRALVINEX_WIN_ARCH names: x86_64 (64-bit Windows, the
# default) or i686 (32-bit Windows), against an NSPR cross-built into
# NSPR_WIN_PREFIX (scripts/windows/build_nspr.sh) and a libidn2 into
# IDN2_WIN_PREFIX (scripts/windows/build_idn2.sh), by default in the
# architecture's build folder (build-win, build-win-x86). Tests run under
# Wine through scripts/windows/wine-run.sh.
set(CMAKE_SYSTEM_NAME Windows)
if(NOT TRALVINEX_WIN_ARCH)
  set(TRALVINEX_WIN_ARCH x86_64)
endif()
set(TRALVINEX_WIN_ARCH "${TRALVINEX_WIN_ARCH}" CACHE STRING "Windows architecture: x86_64 or i686")
set(CMAKE_SYSTEM_PROCESSOR ${TRALVINEX_WIN_ARCH})
set(TRALVINEX_WIN_BUILD build-win)
# NSPR's headers for Windows expect the defines its own build uses (a strict
# C++ mode predefines only _WIN32): the processor's among them.
set(TRALVINEX_WIN_DEFINES "-DWIN32 -D_AMD64_")
if(TRALVINEX_WIN_ARCH STREQUAL i686)
  set(TRALVINEX_WIN_BUILD build-win-x86)
  set(TRALVINEX_WIN_DEFINES "-DWIN32 -D_X86_")
elseif(NOT TRALVINEX_WIN_ARCH STREQUAL x86_64)
  message(FATAL_ERROR "TRALVINEX_WIN_ARCH is x86_64 or i686, not ${TRALVINEX_WIN_ARCH}")
endif()

set(TRALVINEX_MINGW ${TRALVINEX_WIN_ARCH}-w64-mingw32)
# The posix thread model: GoogleTest needs std::mutex.
set(CMAKE_C_COMPILER ${TRALVINEX_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TRALVINEX_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TRALVINEX_MINGW}-windres)

get_filename_component(TRALVINEX_TOP "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
if(NOT NSPR_WIN_PREFIX)
  set(NSPR_WIN_PREFIX "${TRALVINEX_TOP}/${TRALVINEX_WIN_BUILD}/nspr")
endif()
set(NSPR_WIN_PREFIX "${NSPR_WIN_PREFIX}" CACHE PATH "NSPR cross-built for Windows")
if(NOT IDN2_WIN_PREFIX)
  set(IDN2_WIN_PREFIX "${TRALVINEX_TOP}/${TRALVINEX_WIN_BUILD}/idn2")
endif()
set(IDN2_WIN_PREFIX "${IDN2_WIN_PREFIX}" CACHE PATH "libidn2 cross-built for Windows")
# CMake reads this file again for its compiler checks, in projects of their
# own: they get the architecture and the prefixes this configure was given,
# not the defaults above.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TRALVINEX_WIN_ARCH NSPR_WIN_PREFIX IDN2_WIN_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${TRALVINEX_MINGW} ${NSPR_WIN_PREFIX} ${IDN2_WIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_C_FLAGS_INIT "${TRALVINEX_WIN_DEFINES}")
set(CMAKE_CXX_FLAGS_INIT "${TRALVINEX_WIN_DEFINES}")

# No libgcc, libstdc++ or winpthread DLLs to ship beside the .exe: only
# Windows' own DLLs (and nspr4.dll with -DTRALVINEX_STATIC_NSPR=OFF).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static")

set(CMAKE_CROSSCOMPILING_EMULATOR "${TRALVINEX_TOP}/scripts/windows/wine-run.sh")
