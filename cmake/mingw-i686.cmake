# Cross build for 32-bit Windows with Debian's mingw-w64 (g++-mingw-w64-i686, posix threads variant).
# Usage: cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(PELLUCOR_MINGW_PREFIX i686-w64-mingw32)
# Prefer the -posix variant (full <thread>/<mutex>); it is linked statically, so no extra DLL ships.
foreach(variant -posix "")
  if(NOT CMAKE_CXX_COMPILER AND EXISTS /usr/bin/${PELLUCOR_MINGW_PREFIX}-g++${variant})
    set(CMAKE_C_COMPILER /usr/bin/${PELLUCOR_MINGW_PREFIX}-gcc${variant})
    set(CMAKE_CXX_COMPILER /usr/bin/${PELLUCOR_MINGW_PREFIX}-g++${variant})
  endif()
endforeach()
if(NOT CMAKE_CXX_COMPILER)
  set(CMAKE_C_COMPILER ${PELLUCOR_MINGW_PREFIX}-gcc)
  set(CMAKE_CXX_COMPILER ${PELLUCOR_MINGW_PREFIX}-g++)
endif()
set(CMAKE_RC_COMPILER ${PELLUCOR_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${PELLUCOR_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

