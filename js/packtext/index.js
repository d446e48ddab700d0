// packtext for browsers and bundlers: packs English technical prose with a fixed dictionary of
// 600 phrases, and restores it, byte for byte as the pack and unpack programs do. The codec is
// the project's own C library built as WebAssembly, fetched from beside this file at import,
// so that every call is synchronous: the SIMD build where the engine runs WebAssembly SIMD,
// the scalar one elsewhere. Each URL is written out whole, as new URL('./file',
// import.meta.url), the form in which bundlers (webpack, Vite, Parcel, Rollup's plugins)
// find a file and emit it beside the bundle.

import { hasSimd, kImports, makeCodec } from './core.js';

const simd = hasSimd();
const url = simd
  ? new URL('./packtext-simd.wasm', import.meta.url)
  : new URL('./packtext.wasm', import.meta.url);

async function instantiate() {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`packtext: cannot load ${url}: ${response.status}`);
  // A server that gives another type than application/wasm: compiled from the bytes instead.
  if (typeof WebAssembly.instantiateStreaming === 'function' && response.headers.get('Content-Type') === 'application/wasm') {
    return (await WebAssembly.instantiateStreaming(response, kImports)).instance;
  }
  return (await WebAssembly.instantiate(await response.arrayBuffer(), kImports)).instance;
}

const codec = makeCodec((await instantiate()).exports, simd);

export const {
  pack,
  unpack,
  packWithCounts,
  unpackWithCounts,
  packInto,
  unpackInto,
  packBound,
  unpackBound,
  PackStream,
  UnpackStream,
  NotExactError,
} = codec;
export { simd };
