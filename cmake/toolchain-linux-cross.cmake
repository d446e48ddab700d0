# The common part of the cross builds for Linux on another processor, included by a
# toolchain file that sets PACK_TARGET (a Debian GNU triplet's first word: s390x, aarch64).
# Debian's cross compilers (g++-<target>-linux-gnu) build against the target's libraries in
# /usr/<target>-linux-gnu, and qemu-user (qemu-<target>) runs what they build, with that
# folder as the root for the dynamic loader.
#
# The programs stay linked dynamically, as on any Linux: the fault tests load a library into
# them with LD_PRELOAD. The tests that start the programs reach them through a launcher that
# runs qemu (tests/qemu_launcher.cpp), since a foreign program cannot be started directly
# where no binfmt_misc hands it to qemu.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${PACK_TARGET})

set(CMAKE_C_COMPILER ${PACK_TARGET}-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER ${PACK_TARGET}-linux-gnu-g++)

set(PACK_TARGET_ROOT /usr/${PACK_TARGET}-linux-gnu)
set(CMAKE_FIND_ROOT_PATH ${PACK_TARGET_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(PACK_QEMU qemu-${PACK_TARGET} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${PACK_QEMU} -L ${PACK_TARGET_ROOT})
