# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 compilers. The POSIX-threads
# variant: the win32 one has no std::thread or std::mutex. Programs link statically (-static),
# so an .exe needs no libstdc++, libgcc or libwinpthread DLL beside it.
#
# Libraries are looked up only in the prefix of the cross-built dependencies
# (scripts/build-windows-deps.sh) and in the MinGW sysroot, never on the host. The prefix is
# VINTARO_WINDOWS_DEPS from the cache or the environment, else build-windows/deps at the top.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_vintaro_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER /usr/bin/${_vintaro_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER /usr/bin/${_vintaro_triple}-g++-posix)
# CMake derives the binutils' prefix from the compiler's name, which the "-posix" suffix
# defeats; it would then take the host's ar and ranlib.
set(CMAKE_AR /usr/bin/${_vintaro_triple}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB /usr/bin/${_vintaro_triple}-ranlib CACHE FILEPATH "")
set(CMAKE_RC_COMPILER /usr/bin/${_vintaro_triple}-windres)
set(CMAKE_ASM_NASM_OBJECT_FORMAT win64)

if(NOT VINTARO_WINDOWS_DEPS)
  if(DEFINED ENV{VINTARO_WINDOWS_DEPS} AND NOT "$ENV{VINTARO_WINDOWS_DEPS}" STREQUAL "")
    set(VINTARO_WINDOWS_DEPS "$ENV{VINTARO_WINDOWS_DEPS}")
  else()
    get_filename_component(VINTARO_WINDOWS_DEPS "${CMAKE_CURRENT_LIST_DIR}/../build-windows/deps"
      ABSOLUTE)
  endif()
endif()
# The checks CMake compiles in projects of their own read this file again without the cache.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VINTARO_WINDOWS_DEPS)

# Each root stands for "/" of the target: the deps prefix is searched as <root>/lib and
# <root>/include, and before the sysroot, where a MinGW zlib package would also put a libz.a.
set(CMAKE_FIND_ROOT_PATH "${VINTARO_WINDOWS_DEPS}" /usr/${_vintaro_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
