# Cross build for 64-bit ARM Linux (Debian: g++-aarch64-linux-gnu), run under qemu-user.
#
#   cmake --workflow --preset aarch64

set(PACK_TARGET aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-linux-cross.cmake)
