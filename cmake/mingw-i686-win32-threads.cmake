# Cross toolchain for loader.exe alone: the same as mingw-i686.cmake, but
# with the win32 thread model. The loader runs on one thread and needs no
# std::thread or std::mutex, so it does without the winpthread library that
# the posix model links into every program.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-i686.cmake)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-win32)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-win32)
# The loader has one thread: its function-local statics need no lock.
set(CMAKE_CXX_FLAGS_INIT "-fno-threadsafe-statics")
