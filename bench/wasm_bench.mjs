// The WebAssembly codec's speed under node: pack and unpack of a text in memory, with the
// SIMD module and with the scalar one; MiB/s of text, the median of 9 runs of each after 2 to
// warm up.
//
//   node bench/wasm_bench.mjs build/wasm/npm/packtext corpus.txt

import { readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const [packageFolder, textFile] = process.argv.slice(2);
const moduleUrl = pathToFileURL(join(resolve(packageFolder), 'index.js'));
const simd = await import(moduleUrl);
const validate = WebAssembly.validate;
WebAssembly.validate = () => false;
const scalar = await import(`${moduleUrl}?scalar`);
WebAssembly.validate = validate;

const text = readFileSync(textFile);
function mibPerSecond(turn, input) {
  const times = [];
  for (let k = 0; k < 11; ++k) {
    const start = process.hrtime.bigint();
    turn(input);
    if (k >= 2) times.push(Number(process.hrtime.bigint() - start) / 1e9);
  }
  times.sort((a, b) => a - b);
  return text.length / (1 << 20) / times[4];
}
for (const [name, codec] of [['SIMD', simd], ['scalar', scalar]]) {
  if (name === 'SIMD' && !codec.simd) continue;
  const packed = codec.pack(text);
  console.log(`node ${process.version}, ${name} module, ${text.length} bytes: ` +
    `pack ${mibPerSecond(codec.pack, text).toFixed(0)} MiB/s, unpack ${mibPerSecond(codec.unpack, packed).toFixed(0)} MiB/s`);
}
