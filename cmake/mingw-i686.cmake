# Cross-compilation to 32-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-i686).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(PELORIX_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${PELORIX_MINGW_PREFIX}-gcc)
set(CMAKE_CXX_COMPILER ${PELORIX_MINGW_PREFIX}-g++)
set(CMAKE_RC_COMPILER ${PELORIX_MINGW_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${PELORIX_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The DLL carries its own C++ runtime; the plain names of the module-definition file resolve
# to the decorated stdcall symbols.
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -Wl,--enable-stdcall-fixup")
