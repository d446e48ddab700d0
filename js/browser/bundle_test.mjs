// The package through a bundler, as a web application takes it: the tarball installed with npm
// in an application of one script, which webpack (as the lockfile pins it) bundles for the
// browser; the bundle holds both modules, found by their new URL(..., import.meta.url), and
// in Debian's chromium it packs and unpacks to the programs' bytes with no file copied by hand.
// It needs no network once npm ci has fetched webpack.
//
//   PACKTEXT_TARBALL=packtext-VERSION.tgz PACKTEXT_CHROMIUM=chromium node bundle_test.mjs

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import puppeteer from 'puppeteer-core';
import webpack from 'webpack';
import { launch, serve } from './serve.mjs';

const app = resolve('app');
rmSync(app, { recursive: true, force: true });
mkdirSync(app);
writeFileSync(join(app, 'package.json'), '{"name": "app", "private": true}\n');
execFileSync('npm', ['install', '--offline', '--no-audit', '--no-fund', '--loglevel=error', process.env.PACKTEXT_TARBALL], {
  cwd: app,
  stdio: 'inherit',
});
writeFileSync(
  join(app, 'main.js'),
  `import { pack, unpack, simd } from 'packtext';
const text = new TextEncoder().encode('the cat\\r\\nprogram\\r\\n');
const packed = pack(text);
window.result = { simd, packed: Array.from(packed), back: Array.from(unpack(packed)) };
`,
);

const dist = join(app, 'dist');
const stats = await new Promise((done, fail) =>
  webpack(
    {
      mode: 'production',
      context: app,
      entry: './main.js',
      output: { path: dist, filename: 'main.js' },
      target: 'web',
      devtool: false,
      performance: { hints: false },
    },
    (error, result) => (error ? fail(error) : done(result)),
  ),
);
assert.ok(!stats.hasErrors(), stats.toString('errors-only'));
const emitted = readdirSync(dist).filter((name) => name.endsWith('.wasm'));
assert.equal(emitted.length, 2, `webpack emitted ${emitted.join(', ')}`);
writeFileSync(join(dist, 'index.html'), '<!doctype html><title>app</title><script src="main.js"></script>\n');

const server = await serve(dist);
const browser = await launch(puppeteer);
try {
  const page = await browser.newPage();
  const fetched = [];
  page.on('response', (response) => fetched.push([new URL(response.url()).pathname, response.status()]));
  await page.goto(server.address);
  await page.waitForFunction(() => window.result !== undefined, { timeout: 20000 });
  const result = await page.evaluate(() => window.result);
  assert.equal(result.simd, true);
  assert.deepEqual(result.packed, [0xfc, 0xa6, 0x61, 0x74, 13, 10, 0xfa, 0x9c, 13, 10]);
  assert.deepEqual(result.back, Array.from(new TextEncoder().encode('the cat\r\nprogram\r\n')));
  const modules = fetched.filter(([path]) => path.endsWith('.wasm'));
  assert.equal(modules.length, 1, JSON.stringify(fetched));
  assert.equal(modules[0][1], 200);
  console.log(`webpack ${webpack.version}: the bundle packs "the cat" and "program" to 10 bytes and back, with ${modules[0][0]} emitted and fetched`);
} finally {
  await browser.close();
  server.close();
}
