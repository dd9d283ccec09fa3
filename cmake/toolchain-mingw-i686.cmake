# 32-bit Windows with Debian's mingw-w64 (g++-mingw-w64-i686). The POSIX
# thread model is the one whose C++ library has std::mutex; everything is
# linked statically so the binaries need no MinGW DLLs. Tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(ZELCAM_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${ZELCAM_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZELCAM_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${ZELCAM_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ZELCAM_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")

# On Linux, Wine in the project's prefix runs what the build runs (the
# resource writer) and the tests.
find_program(ZELCAM_WINE wine)
if(ZELCAM_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh)
endif()
