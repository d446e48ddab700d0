// The codec's speed in chromium: pack and unpack of the text that PACKTEXT_CORPUS names, in
// memory, on the page's own thread, with the module the page loads; MiB/s of text, the
// median of 9 runs of each after 2 to warm up.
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
    const median = (turn, input) => {
      const times = [];
      for (let k = 0; k < 11; ++k) {
        const start = performance.now();
        turn(input);
        if (k >= 2) times.push(performance.now() - start);
      }
      times.sort((a, b) => a - b);
      return text.length / (1 << 20) / (times[4] / 1000);
    };
    const packed = codec.pack(text);
    return { simd: codec.simd, bytes: text.length, pack: median(codec.pack, text), unpack: median(codec.unpack, packed) };
  });
  console.log(`chromium ${await browser.version()}, ${figures.simd ? 'SIMD' : 'scalar'} module, ${figures.bytes} bytes: ` +
    `pack ${figures.pack.toFixed(0)} MiB/s, unpack ${figures.unpack.toFixed(0)} MiB/s`);
} finally {
  await browser.close();
  server.close();
}
