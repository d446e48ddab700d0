# Cross build of the DOS programs, .COM files for DOS 3.0 or later on a 386 or later, with
# Debian's g++-i686-linux-gnu: -m16 makes 16-bit code that uses the 386's 32-bit registers,
# and the programs are freestanding, with the few C library pieces they call of their own
# (programs/dos/). Tested under DOSBox.
#
#   cmake --workflow --preset dos

set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(PACK_DOS ON)

set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
# A test program cannot be linked without the memory plan: configure checks compile only.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(CMAKE_CXX_FLAGS_INIT "-m16 -march=i386 -ffreestanding -fno-exceptions -fno-rtti \
-fno-pic -fno-stack-protector -fno-asynchronous-unwind-tables -fno-threadsafe-statics \
-DPACKTEXT_HOST_DOS")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-nostdlib -static -no-pie")

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
