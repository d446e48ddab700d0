// The codec's speed in chromium: pack and unpack of the text that PACKTEXT_CORPUS names, in
// memory, on the page's own thread: through the package with the module the page loads (the
// bytes copied in and out of the module's memory included), and the SIMD module's C
// functions alone on bytes already in its memory, as line_bench times the native cores. MiB/s
// of text, the median of 9 runs of each after 2 to warm up.
//
//   PACKTEXT_PAGE=build/wasm/page PACKTEXT_CHROMIUM=/usr/bin/chromium \
//     PACKTEXT_CORPUS=corpus.txt PACKTEXT_ARTEFACTS=build/wasm sh js/browser/run.sh page_bench.mjs

import puppeteer from 'puppeteer-core';

import { launch, serve } from './serve.mjs';

const server = await serve(process.env.PACKTEXT_PAGE, { '/corpus': process.env.PACKTEXT_CORPUS });
const browser = await launch(puppeteer);
try {
  const page = await browser.newPage();
  await page.goto(server.address);
  const figures = await page.evaluate(async () => {
    const codec = await import('./packtext/index.js');
    const text = new Uint8Array(await (await fetch('/corpus')).arrayBuffer());
    const median = (turn) => {
      const times = [];
      for (let k = 0; k < 11; ++k) {
        const start = performance.now();
        turn();
        if (k >= 2) times.push(performance.now() - start);
      }
      times.sort((a, b) => a - b);
      return text.length / (1 << 20) / (times[4] / 1000);
    };
    // The corpus holds lines that unpack cuts: exact would refuse it.
    const packed = codec.pack(text, { exact: false });
    const through = {
      pack: median(() => codec.pack(text, { exact: false })),
      unpack: median(() => codec.unpack(packed)),
    };
    const bytes = await (await fetch('./packtext/packtext-simd.wasm')).arrayBuffer();
    const { instance } = await WebAssembly.instantiate(bytes, { env: { emscripten_notify_memory_growth() {} } });
    const wasm = instance.exports;
    wasm._initialize();
    const source = wasm.malloc(text.length) >>> 0;
    const packedAt = wasm.malloc(packed.length) >>> 0;
    const room = wasm.packtext_pack_bound(text.length) >>> 0;
    const capacity = wasm.packtext_unpack_bound(packed.length) >>> 0;
    const result = wasm.malloc(Math.max(room, capacity)) >>> 0;
    const size = wasm.malloc(40) >>> 0;
    new Uint8Array(wasm.memory.buffer).set(text, source);
    new Uint8Array(wasm.memory.buffer).set(packed, packedAt);
    const alone = {
      pack: median(() => wasm.packtext_pack(source, text.length, result, room, size, size + 8)),
      unpack: median(() => wasm.packtext_unpack(packedAt, packed.length, result, capacity, size, size + 8)),
    };
    return { simd: codec.simd, bytes: text.length, through, alone };
  });
  const version = await browser.version();
  const line = (what, f) =>
    console.log(`${version}, ${what}, ${figures.bytes} bytes: pack ${f.pack.toFixed(0)} MiB/s, unpack ${f.unpack.toFixed(0)} MiB/s`);
  line(`${figures.simd ? 'SIMD' : 'scalar'} module`, figures.through);
  line('SIMD module, its C functions alone', figures.alone);
} finally {
  await browser.close();
  server.close();
}
