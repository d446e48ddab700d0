// The page in Debian's chromium, headless, with no server once loaded. A clean text chosen with
// the mouse is packed to the native w.w, named after it; that packed file, chosen with the
// keyboard alone, is told as packed and unpacked to the native e.e, with CR LF or LF line ends
// as chosen; an LF text is packed as one; a text with a cut line is a warning, with the
// programs' notices, whose download takes one more step; a compressed file is told as no text;
// a 20 MB text converts while the page keeps answering (no task of the page's own thread over
// 50 ms); at 390 px every label stays with its control. No request fails, and none leaves
// 127.0.0.1, where node's own server serves the page. Screenshots of each case stay in the
// build folder.

import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gunzipSync, gzipSync } from 'node:zlib';
import puppeteer from 'puppeteer-core';
import { launch, serve } from './serve.mjs';

const page_dir = process.env.PACKTEXT_PAGE;
const native = process.env.PACKTEXT_NATIVE;
const source = process.env.PACKTEXT_SOURCE;
const artefacts = process.env.PACKTEXT_ARTEFACTS;

const server = await serve(page_dir);
const address = server.address;
const requests = [];
const failures = [];

const scratch = mkdtempSync(join(tmpdir(), 'packtext-page-'));
const downloads = join(scratch, 'downloads');

function nativeRun(program, input) {
  const folder = mkdtempSync(join(scratch, 'native-'));
  writeFileSync(join(folder, program === 'pack' ? 'q.q' : 'w.w'), input);
  const run = spawnSync(join(native, program), { cwd: folder });
  assert.equal(run.status, 0, String(run.stderr));
  return { bytes: readFileSync(join(folder, program === 'pack' ? 'w.w' : 'e.e')), said: String(run.stderr) };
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

// The state of the page's status, which the page sets once the file it took is converted
// ("done", "warned", "not-text") or not ("failed"); it is set aside first, so that a run is not
// taken for the one before.
const kEnded = ['done', 'warned', 'not-text', 'failed'];
const forget = (page) => page.evaluate(() => (document.getElementById('status').dataset.state = 'waiting'));

async function ended(page, expected) {
  await page.waitForFunction((states) => states.includes(document.getElementById('status').dataset.state), {}, kEnded);
  const [state, words] = await page.$eval('#status', (s) => [s.dataset.state, s.textContent]);
  assert.equal(state, expected, words);
  return words;
}

async function choose(page, file) {
  await forget(page);
  const input = await page.$('#file');
  await input.uploadFile(file);
}

const shot = (page, name) => page.screenshot({ path: join(artefacts, `page-${name}.png`), fullPage: true });
const notices = (page) => page.$$eval('#notices li', (items) => items.map((li) => li.textContent));
const write = (name, bytes) => {
  const file = join(scratch, name);
  writeFileSync(file, bytes);
  return file;
};

const browser = await launch(puppeteer);
let failed = false;
try {
  const page = await browser.newPage();
  page.on('request', (request) => {
    if (!request.url().startsWith('blob:')) requests.push(request.url());
  });
  page.on('requestfailed', (request) => failures.push(`${request.url()}: ${request.failure()?.errorText}`));
  page.on('response', (response) => {
    if (response.status() >= 400) failures.push(`${response.url()}: ${response.status()}`);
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

  // A clean text, chosen with the mouse: packed to the native w.w, named after the text.
  const sample = readFileSync(join(source, 'examples/sample.txt'));
  const sampleFile = write('notes.txt', sample);
  await forget(page);
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('label[for=file]')]);
  await chooser.accept([sampleFile]);
  assert.match(await ended(page, 'done'), /read with CR LF line ends/);
  assert.deepEqual(await notices(page), []);
  await shot(page, 'clean');
  await page.click('#download');
  const packed = await downloaded('notes.txt.w');
  assert.ok(packed.equals(nativeRun('pack', sample).bytes), 'the downloaded notes.txt.w is not the native w.w');

  // That packed file, named packed.bin and chosen with the keyboard alone: told as packed by
  // its bytes, and unpacked to the native e.e.
  const packedFile = write('packed.bin', packed);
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
  assert.match(await ended(page, 'done'), /with CR LF line ends/);
  assert.ok(await page.evaluate(() => document.activeElement?.id === 'download'), 'the download is not focused');
  await page.keyboard.press('Enter');
  const restored = await downloaded('packed.bin.txt');
  assert.ok(restored.equals(nativeRun('unpack', packed).bytes), 'the downloaded e.e is not the native one');
  // And with LF line ends, as chosen, named back after notes.txt.
  await page.click('input[name=line-ends][value=lf]');
  await choose(page, write('notes.txt.w', packed));
  assert.match(await ended(page, 'done'), /with LF line ends/);
  assert.match(await page.$eval('#sizes', (s) => s.textContent), /LF, for Unix and macOS, as chosen/);
  await page.click('#download');
  assert.ok((await downloaded('notes.txt')).equals(Buffer.from(sample.toString('latin1').replace(/\r\n/g, '\n'), 'latin1')));
  await page.click('input[name=line-ends][value=crlf]');

  // An LF text: read with LF line ends, and packed as its CR LF form is.
  const lfText = Buffer.from(sample.toString('latin1').replace(/\r\n/g, '\n'), 'latin1');
  await choose(page, write('unix.txt', lfText));
  assert.match(await ended(page, 'done'), /read with LF line ends/);
  await shot(page, 'lf');
  await page.click('#download');
  assert.ok((await downloaded('unix.txt.w')).equals(packed), 'the LF text does not pack as its CR LF form');

  // A text with a line cut: a warning with the programs' notices, and a download that waits.
  const cut = Buffer.concat([sample, Buffer.alloc(300, 'x'), Buffer.from('\r\n')]);
  await choose(page, write('cut.txt', cut));
  assert.match(await ended(page, 'warned'), /^Warning: /);
  const nativeCut = nativeRun('pack', cut);
  const said = nativeCut.said.split('\n').filter((l) => l !== '').map((l) => l.replace(/^pack: /, '').replaceAll('q.q', 'cut.txt'));
  assert.deepEqual(await notices(page), said);
  assert.ok(!(await page.$eval('#warning', (w) => w.hidden)), 'no warning is shown');
  assert.equal(await page.$eval('#download', (a) => a.getAttribute('aria-disabled')), 'true');
  await shot(page, 'warning');
  await page.click('#download');
  await new Promise((done) => setTimeout(done, 500));
  assert.ok(!existsSync(join(downloads, 'cut.txt.w')), 'the download did not wait for the loss to be accepted');
  await page.click('#accept');
  await page.click('#download');
  assert.ok((await downloaded('cut.txt.w')).equals(nativeCut.bytes));

  // A compressed file is no text: told, and not packed.
  await choose(page, write('notes.txt.gz', gzipSync(sample)));
  assert.match(await ended(page, 'not-text'), /notes\.txt\.gz is a gzip file, not a text/);
  assert.ok(await page.$eval('#result', (r) => r.hidden));
  await shot(page, 'binary');

  // A 20 MB text: the page's own thread never blocks for long while it converts.
  const text = prose();
  const large = Buffer.concat(Array.from({ length: Math.ceil((20 << 20) / text.length) }, () => text)).subarray(0, 20 << 20);
  await page.evaluate(() => {
    window.longTasks = [];
    new PerformanceObserver((list) => window.longTasks.push(...list.getEntries().map((e) => e.duration))).observe({ type: 'longtask' });
  });
  await choose(page, write('large.txt', large));
  const answers = [];
  while (!kEnded.includes(await page.$eval('#status', (s) => s.dataset.state))) {
    const start = Date.now();
    await page.evaluate(() => document.getElementById('status').textContent);
    answers.push(Date.now() - start);
  }
  const longTasks = await page.evaluate(() => window.longTasks);
  const sizes = await page.$$eval('#sizes dt', (terms) => terms.map((t) => `${t.textContent} ${t.nextElementSibling.textContent}`).join(', '));
  console.log(`20 MiB: ${sizes}; the page answered ${answers.length} times while working, at most in ${Math.max(0, ...answers)} ms; tasks over 50 ms: ${longTasks.map((d) => d.toFixed(0)).join(', ') || 'none'}`);
  assert.ok(['done', 'warned'].includes(await page.$eval('#status', (s) => s.dataset.state)));
  assert.ok(longTasks.every((d) => d < 50), `the page blocked for ${Math.max(...longTasks)} ms`);
  if (await page.$eval('#download', (a) => a.getAttribute('aria-disabled') === 'true')) await page.click('#accept');
  await page.click('#download');
  assert.ok((await downloaded('large.txt.w')).equals(nativeRun('pack', large).bytes), 'the 20 MB w.w is not the native one');

  // At 390 px nothing runs past the page's width, and every label stays on one line with its
  // control.
  await page.setViewport({ width: 390, height: 900 });
  await choose(page, write('narrow.txt', cut));
  await ended(page, 'warned');
  assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= 390), 'the page runs past 390 px');
  const split = await page.$$eval('label.choice', (labels) =>
    labels.filter((label) => {
      const control = label.querySelector('input').getBoundingClientRect();
      const box = label.getBoundingClientRect();
      return control.top < box.top - 1 || control.bottom > box.bottom + 1 || control.right > box.right + 1;
    }).map((label) => label.textContent.trim()));
  assert.deepEqual(split, [], 'labels apart from their controls');
  await shot(page, 'narrow');

  assert.ok(requests.every((url) => url.startsWith(address)), `requests outside the page: ${requests}`);
  assert.deepEqual(failures, [], 'failed requests');
  assert.ok(!failed, 'the page threw');
  console.log('the page packs and unpacks as the native programs do');
} finally {
  await browser.close();
  server.close();
  rmSync(scratch, { recursive: true });
}
