// What the page's test and benchmark share: a static server of a folder on 127.0.0.1, with
// the types a module page needs, and Debian's chromium, headless.

import { existsSync, readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize, resolve } from 'node:path';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm',
  '.json': 'application/json',
  '.svg': 'image/svg+xml',
};

// Serves the folder, and each extra path from the file it names; address is the page's URL.
export async function serve(served, extra = {}) {
  const folder = resolve(served);
  const server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    const file = extra[path] ?? join(folder, path === '/' ? 'index.html' : path);
    if (!(file.startsWith(folder) || extra[path]) || !existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[extname(file)] ?? 'application/octet-stream' });
    response.end(readFileSync(file));
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  const close = () => {
    server.close(() => {});
    server.closeAllConnections();
  };
  return { address: `http://127.0.0.1:${server.address().port}/`, close };
}

// Run as root (as CI is), chromium has no sandbox of its own.
export function launch(puppeteer) {
  return puppeteer.launch({
    executablePath: process.env.PACKTEXT_CHROMIUM,
    headless: true,
    args: [...(process.getuid?.() === 0 ? ['--no-sandbox'] : []), '--disable-gpu', '--no-first-run'],
  });
}
