# Cross build of the codec as WebAssembly, with Debian's emscripten: the library's C API over
# the same cores, as packtext.wasm (scalar) and packtext-simd.wasm (WebAssembly SIMD, onto
# which emscripten maps the SSE2 paths), for the npm package and the page in js/.
#
#   cmake --workflow --preset wasm

include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
set(PACK_WASM ON)
