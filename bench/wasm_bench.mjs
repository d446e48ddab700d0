// The WebAssembly codec's speed under node, pack and unpack of a text in memory: through the
// package with the SIMD module and with the scalar one (the bytes copied in and out of the
// module's memory included), and the SIMD module's C functions alone on bytes already in its
// memory, as line_bench times the native cores. MiB/s of text, the median of 9 runs of each
// after 2 to warm up.
//
//   node bench/wasm_bench.mjs build/wasm/npm/packtext corpus.txt

import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join, resolve } from 'node:path';

const [packageFolder, textFile] = process.argv.slice(2);
const folder = resolve(packageFolder);
// node's entry, twice: the second time where the engine is made to say it has no SIMD.
const require = createRequire(join(folder, 'package.json'));
const simd = require(folder);
const validate = WebAssembly.validate;
WebAssembly.validate = () => false;
delete require.cache[require.resolve(folder)];
const scalar = require(folder);
WebAssembly.validate = validate;

const text = readFileSync(textFile);
function mibPerSecond(turn) {
  const times = [];
  for (let k = 0; k < 11; ++k) {
    const start = process.hrtime.bigint();
    turn();
    if (k >= 2) times.push(Number(process.hrtime.bigint() - start) / 1e9);
  }
  times.sort((a, b) => a - b);
  return (text.length / (1 << 20) / times[4]).toFixed(0);
}
const line = (what, pack, unpack) =>
  console.log(`node ${process.version}, ${what}, ${text.length} bytes: pack ${pack} MiB/s, unpack ${unpack} MiB/s`);

for (const [name, codec] of [['SIMD module', simd], ['scalar module', scalar]]) {
  if (name.startsWith('SIMD') && !codec.simd) continue;
  const packed = codec.pack(text, { exact: false });
  line(name, mibPerSecond(() => codec.pack(text, { exact: false })), mibPerSecond(() => codec.unpack(packed)));
}

// The C functions alone: both texts and room for both results stay in the module's memory.
const { instance } = await WebAssembly.instantiate(readFileSync(join(folder, 'packtext-simd.wasm')), {
  env: { emscripten_notify_memory_growth() {} },
});
const wasm = instance.exports;
wasm._initialize();
const packed = simd.pack(text, { exact: false });
const source = wasm.malloc(text.length) >>> 0;
const packedAt = wasm.malloc(packed.length) >>> 0;
const room = wasm.packtext_pack_bound(text.length) >>> 0;
const result = wasm.malloc(Math.max(room, wasm.packtext_unpack_bound(packed.length) >>> 0)) >>> 0;
const size = wasm.malloc(8 + 32) >>> 0;
new Uint8Array(wasm.memory.buffer).set(text, source);
new Uint8Array(wasm.memory.buffer).set(packed, packedAt);
const capacity = (wasm.packtext_unpack_bound(packed.length) >>> 0);
line(
  'SIMD module, its C functions alone',
  mibPerSecond(() => wasm.packtext_pack(source, text.length, result, room, size, size + 8)),
  mibPerSecond(() => wasm.packtext_unpack(packedAt, packed.length, result, capacity, size, size + 8)),
);
