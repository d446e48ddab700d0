// The npm package packtext beside two WebAssembly codecs from the npm registry, under node in
// one process: lz4-wasm-nodejs and @bokuweb/zstd-wasm at level 1, as this folder's
// package-lock.json pins them. Each round times every call once, in turn, so that a change of
// the machine's load falls on all of them alike; the figures are the medians over the rounds,
// in MB/s of text (10^6 bytes of the unpacked side a second), and their ratios. packtext runs
// one-shot (pack, unpack), into the caller's memory (packInto, unpackInto) and as streams of
// 64 KiB chunks (PackStream, UnpackStream).
//
//   (cd bench && npm ci)
//   node bench/compare_npm.mjs [PACKAGE [TEXT [ROUNDS]]]
//
// PACKAGE is the built package (build/wasm/npm/packtext), TEXT a DOS text file (the corpus
// that bench/compare_programs.sh makes, build/gcc/bench/corpus.txt), ROUNDS 15 by default.

import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const [packageFolder = 'build/wasm/npm/packtext', textFile = 'build/gcc/bench/corpus.txt', rounds = '15'] =
  process.argv.slice(2);
const require = createRequire(import.meta.url);
// The package as node's import takes it.
const packtext = await import(pathToFileURL(resolve(packageFolder, 'node.mjs')));
const lz4 = require('lz4-wasm-nodejs');
const zstd = require('@bokuweb/zstd-wasm');
await zstd.init();

const text = new Uint8Array(readFileSync(textFile));
const packed = packtext.pack(text, { exact: false });
const lz4Packed = lz4.compress(text);
const zstdPacked = zstd.compress(text, 1);
for (const [name, back] of [
  ['packtext', packtext.unpack(packed)],
  ['lz4', lz4.decompress(lz4Packed)],
  ['zstd', zstd.decompress(zstdPacked)],
]) {
  // The corpus has lines longer than unpack's 160 bytes, cut on the way back: packtext gives
  // the unpack program's bytes, a little shorter than the text.
  if (name !== 'packtext' && Buffer.compare(back, text) !== 0) throw new Error(`${name}: not restored`);
}

const chunkBytes = 64 * 1024;
async function throughStream(Stream, bytes) {
  const source = new ReadableStream({
    start(controller) {
      for (let at = 0; at < bytes.length; at += chunkBytes) controller.enqueue(bytes.subarray(at, at + chunkBytes));
      controller.close();
    },
  });
  let size = 0;
  const reader = source.pipeThrough(new Stream({ exact: false })).getReader();
  for (let read = await reader.read(); !read.done; read = await reader.read()) size += read.value.length;
  return size;
}

const packRoom = new Uint8Array(packtext.packBound(text.length));
const unpackRoom = new Uint8Array(packtext.unpackBound(packed.length));
const calls = {
  'packtext pack': () => packtext.pack(text, { exact: false }),
  'packtext unpack': () => packtext.unpack(packed),
  'packtext packInto': () => packtext.packInto(text, packRoom, { exact: false }),
  'packtext unpackInto': () => packtext.unpackInto(packed, unpackRoom),
  'packtext PackStream': () => throughStream(packtext.PackStream, text),
  'packtext UnpackStream': () => throughStream(packtext.UnpackStream, packed),
  'lz4 compress': () => lz4.compress(text),
  'lz4 decompress': () => lz4.decompress(lz4Packed),
  'zstd-1 compress': () => zstd.compress(text, 1),
  'zstd-1 decompress': () => zstd.decompress(zstdPacked),
};
const times = Object.fromEntries(Object.keys(calls).map((name) => [name, []]));
for (let round = -2; round < Number(rounds); ++round) {
  for (const [name, call] of Object.entries(calls)) {
    const start = process.hrtime.bigint();
    await call();
    // The first two rounds warm up.
    if (round >= 0) times[name].push(Number(process.hrtime.bigint() - start) / 1e9);
  }
}
const median = (values) => values.sort((a, b) => a - b)[values.length >> 1];
const speed = Object.fromEntries(Object.entries(times).map(([name, t]) => [name, text.length / 1e6 / median(t)]));

console.log(`node ${process.version}, ${textFile}: ${text.length} bytes, ${rounds} rounds, SIMD module: ${packtext.simd}`);
console.log(`sizes: packtext ${packed.length}, lz4 ${lz4Packed.length}, zstd-1 ${zstdPacked.length}`);
for (const [name, s] of Object.entries(speed)) console.log(`${name.padEnd(24)} ${s.toFixed(0).padStart(6)} MB/s`);
const ratio = (a, b) => (speed[a] / speed[b]).toFixed(2);
console.log(`packtext / lz4:    pack ${ratio('packtext pack', 'lz4 compress')}, unpack ${ratio('packtext unpack', 'lz4 decompress')}`);
console.log(`packtext / zstd-1: pack ${ratio('packtext pack', 'zstd-1 compress')}, unpack ${ratio('packtext unpack', 'zstd-1 decompress')}`);
console.log(
  `streams / one-shot: pack ${ratio('packtext PackStream', 'packtext pack')}, unpack ${ratio('packtext UnpackStream', 'packtext unpack')}`,
);
