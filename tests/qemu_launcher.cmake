# The launcher through which the tests start the programs of a cross build under qemu-user
# (qemu_launcher.cpp). The toolchain file names qemu (PACK_QEMU) and the target's root
# (PACK_TARGET_ROOT). The launcher runs on this host, so it is built with this host's
# compiler, statically.

find_program(PACK_HOST_CXX NAMES c++ g++ clang++ REQUIRED)
set(launcher ${CMAKE_CURRENT_BINARY_DIR}/qemu_launcher)
add_custom_command(OUTPUT ${launcher}
  COMMAND ${PACK_HOST_CXX} -std=c++20 -O2 -Wall -Wextra -Wpedantic -Werror -static
    -o ${launcher} ${CMAKE_CURRENT_SOURCE_DIR}/qemu_launcher.cpp
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/qemu_launcher.cpp
  COMMENT "Building the qemu launcher for this host"
  VERBATIM)
# The target is named apart from the file: Ninja names a folder's targets as paths too.
add_custom_target(build_qemu_launcher ALL DEPENDS ${launcher})
add_dependencies(test_support build_qemu_launcher)

# As the words of a C++ initializer list of strings.
set(pack_program_launcher "\"${launcher}\",\"${PACK_QEMU}\",\"${PACK_TARGET_ROOT}\"")
