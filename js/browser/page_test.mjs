// The page in Debian's chromium, headless, with no server once loaded: a text chosen with
// the mouse is packed and the download is the native w.w byte for byte; that w.w, chosen with
// the keyboard alone, is told as packed and unpacked to the native e.e; a 20 MB text turns
// while the page keeps answering (no task of the page's own thread over 50 ms). Served on
// 127.0.0.1 by node's own server, with no request outside it.

import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gunzipSync } from 'node:zlib';
import puppeteer from 'puppeteer-core';
import { launch, serve } from './serve.mjs';

const page_dir = process.env.PACKTEXT_PAGE;
const native = process.env.PACKTEXT_NATIVE;
const source = process.env.PACKTEXT_SOURCE;
const artefacts = process.env.PACKTEXT_ARTEFACTS;

const server = await serve(page_dir);
const address = server.address;
const requests = [];

const scratch = mkdtempSync(join(tmpdir(), 'packtext-page-'));
const downloads = join(scratch, 'downloads');

function nativeRun(program, input) {
  const folder = mkdtempSync(join(scratch, 'native-'));
  writeFileSync(join(folder, program === 'pack' ? 'q.q' : 'w.w'), input);
  const run = spawnSync(join(native, program), { cwd: folder });
  assert.equal(run.status, 0, String(run.stderr));
  return readFileSync(join(folder, program === 'pack' ? 'w.w' : 'e.e'));
}

// Some of the kernel's documents where linux-doc-6.1 is installed; the project's own otherwise.
function prose() {
  const folder = '/usr/share/doc/linux-doc-6.1/Documentation/process';
  const parts = existsSync(folder)
    ? readdirSync(folder).filter((f) => f.endsWith('.rst.gz')).sort().map((f) => gunzipSync(readFileSync(join(folder, f))))
    : ['README.md', 'docs/BUILDING.md', 'docs/ARCHITECTURE.md'].map((f) => readFileSync(join(source, f)));
  return Buffer.from(Buffer.concat(parts).toString('latin1').replace(/\r?\n/g, '\r\n'), 'latin1');
}

async function downloaded(name) {
  const file = join(downloads, name);
  for (let k = 0; k < 200 && !existsSync(file); ++k) await new Promise((done) => setTimeout(done, 50));
  assert.ok(existsSync(file), `no ${name} was downloaded`);
  const bytes = readFileSync(file);
  rmSync(file);
  return bytes;
}

// The state of the page's status, which the page sets to "done" or "failed" when the file
// it took is turned; it is set aside first, so that a run is not taken for the one before.
const forget = (page) => page.evaluate(() => (document.getElementById('status').dataset.state = 'waiting'));

async function finished(page) {
  await page.waitForFunction(() => ['done', 'failed'].includes(document.getElementById('status').dataset.state));
  const state = await page.$eval('#status', (s) => [s.dataset.state, s.textContent]);
  assert.equal(state[0], 'done', state[1]);
}

const browser = await launch(puppeteer);
let failed = false;
try {
  const page = await browser.newPage();
  page.on('request', (request) => {
    if (!request.url().startsWith('blob:')) requests.push(request.url());
  });
  page.on('pageerror', (error) => {
    failed = true;
    console.error('page error:', error.message);
  });
  const session = await page.createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  await page.goto(address);
  await page.waitForFunction(() => document.getElementById('status').dataset.state === 'ready');
  // Once loaded, the page needs no network: its server is gone from now on.
  server.close();

  // A text, chosen with the mouse: packed, and w.w is the native one.
  const text = prose();
  const textFile = join(scratch, 'notes.txt');
  writeFileSync(textFile, text);
  await forget(page);
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('label[for=file]')]);
  await chooser.accept([textFile]);
  await finished(page);
  const notices = await page.$$eval('#notices li', (items) => items.map((li) => li.textContent));
  await page.click('#download');
  const packed = await downloaded('w.w');
  assert.ok(packed.equals(nativeRun('pack', text)), 'the downloaded w.w is not the native one');
  console.log(`packed ${text.length} bytes to ${packed.length}; the page said: ${notices.join(' ')}`);
  await page.screenshot({ path: join(artefacts, 'page-packed.png'), fullPage: true });

  // That w.w, named packed.bin and chosen with the keyboard alone: told as packed by its bytes,
  // and unpacked to the native e.e.
  const packedFile = join(scratch, 'packed.bin');
  writeFileSync(packedFile, packed);
  await page.focus('body');
  let chooserByKeys = null;
  for (let k = 0; k < 10 && chooserByKeys === null; ++k) {
    await page.keyboard.press('Tab');
    if (await page.evaluate(() => document.activeElement?.id === 'file')) {
      [chooserByKeys] = await Promise.all([page.waitForFileChooser(), page.keyboard.press('Space')]);
    }
  }
  assert.ok(chooserByKeys, 'the file input cannot be reached with Tab');
  await forget(page);
  await chooserByKeys.accept([packedFile]);
  await finished(page);
  assert.ok(await page.evaluate(() => document.activeElement?.id === 'download'), 'the download is not focused');
  await page.keyboard.press('Enter');
  const restored = await downloaded('e.e');
  assert.ok(restored.equals(nativeRun('unpack', packed)), 'the downloaded e.e is not the native one');

  // A 20 MB text: the page's own thread never blocks for long while it turns.
  const large = Buffer.concat(Array.from({ length: Math.ceil((20 << 20) / text.length) }, () => text)).subarray(0, 20 << 20);
  const largeFile = join(scratch, 'large.txt');
  writeFileSync(largeFile, large);
  await page.evaluate(() => {
    window.longTasks = [];
    new PerformanceObserver((list) => window.longTasks.push(...list.getEntries().map((e) => e.duration))).observe({ type: 'longtask' });
  });
  await forget(page);
  const input = await page.$('#file');
  await input.uploadFile(largeFile);
  const answers = [];
  while (!['done', 'failed'].includes(await page.$eval('#status', (s) => s.dataset.state))) {
    const start = Date.now();
    await page.evaluate(() => document.getElementById('status').textContent);
    answers.push(Date.now() - start);
  }
  const longTasks = await page.evaluate(() => window.longTasks);
  const sizes = await page.$$eval('#sizes dt', (terms) => terms.map((t) => `${t.textContent} ${t.nextElementSibling.textContent}`).join(', '));
  console.log(`20 MiB: ${sizes}; the page answered ${answers.length} times while working, at most in ${Math.max(0, ...answers)} ms; tasks over 50 ms: ${longTasks.map((d) => d.toFixed(0)).join(', ') || 'none'}`);
  assert.equal((await page.$eval('#status', (s) => [s.dataset.state, s.textContent]))[0], 'done');
  assert.ok(longTasks.every((d) => d < 50), `the page blocked for ${Math.max(...longTasks)} ms`);
  await page.click('#download');
  assert.ok((await downloaded('w.w')).equals(nativeRun('pack', large)), 'the 20 MB w.w is not the native one');
  await page.screenshot({ path: join(artefacts, 'page-large.png'), fullPage: true });
  assert.ok(requests.every((url) => url.startsWith(address)), `requests outside the page: ${requests}`);
  assert.ok(!failed, 'the page threw');
  console.log('the page packs and unpacks as the native programs do');
} finally {
  await browser.close();
  server.close();
  rmSync(scratch, { recursive: true });
}
