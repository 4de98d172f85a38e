# Cross build of the same sources for 64-bit Windows with Debian's mingw-w64
# (g++-mingw-w64-x86-64): the 64-bit twins that the Wine tests run where 32-bit programs cannot.
#   cmake -S . -B build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-x86_64-mingw.cmake
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(KZ_MINGW_PREFIX x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-toolchain.cmake)
