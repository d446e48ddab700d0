# Cross build for big-endian Linux on IBM Z (Debian: g++-s390x-linux-gnu), run under
# qemu-user.
#
#   cmake --workflow --preset s390x

set(PACK_TARGET s390x)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-linux-cross.cmake)
