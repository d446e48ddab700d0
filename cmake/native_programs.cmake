# The native pack and unpack, built from the same sources for this machine inside a cross
# build, for its tests to compare bytes with: build/<preset>/native/pack and unpack.

include(ExternalProject)
ExternalProject_Add(native_programs
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${PROJECT_BINARY_DIR}/native
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DPACK_BUILD_BENCHMARKS=OFF
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target pack unpack
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON)
set(PACK_NATIVE_PROGRAMS ${PROJECT_BINARY_DIR}/native)
