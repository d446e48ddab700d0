// The texts the tests turn, and what the native programs make of them.

import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gunzipSync } from 'node:zlib';

const source = process.env.PACKTEXT_SOURCE;
const nativeFolder = process.env.PACKTEXT_NATIVE;

const crlf = (text) => Buffer.from(text.replace(/\r?\n/g, '\r\n'), 'latin1');

// The first 2 MiB of the benchmark corpus where linux-doc-6.1 is installed; the project's own
// documents otherwise.
function corpusSlice() {
  const docs = '/usr/share/doc/linux-doc-6.1/Documentation';
  const parts = [];
  let size = 0;
  const walk = (folder) => {
    for (const entry of readdirSync(folder, { withFileTypes: true }).sort((a, b) =>
      Buffer.compare(Buffer.from(a.name), Buffer.from(b.name)),
    )) {
      if (size >= 2 << 20) return;
      const path = join(folder, entry.name);
      if (entry.isDirectory()) walk(path);
      else if (entry.name.endsWith('.rst.gz')) {
        const text = crlf(gunzipSync(readFileSync(path)).toString('latin1'));
        parts.push(text);
        size += text.length;
      }
    }
  };
  try {
    walk(docs);
  } catch {
    const files = ['README.md', 'docs/BUILDING.md', 'docs/ARCHITECTURE.md', 'bench/README.md'];
    return crlf(files.map((f) => readFileSync(join(source, f), 'latin1')).join(''));
  }
  return Buffer.concat(parts).subarray(0, 2 << 20);
}

function edges() {
  const sample = readFileSync(join(source, 'examples/sample.txt'));
  const parts = [];
  for (let round = 1; round <= 20; ++round) {
    parts.push(sample, Buffer.from(`round ${round}\r\n`), Buffer.alloc(200 + round * 3, 'x'));
    parts.push(Buffer.from('\r\n\xf9\xfa\xfb\xfc\xfd\xfe code bytes \xf9\x99 and pairs \xfc\xa6\r\n', 'latin1'));
    parts.push(Buffer.from('a lone LF\nand a lone CR\rand CR CR LF\r\r\n\r\n\0 zero\r\n'));
    parts.push(Buffer.from(sample.subarray(0, 150 + round).toString('latin1').replace(/[\r\n]/g, ' '), 'latin1'));
    parts.push(Buffer.from('\xfb\xfb\r\n', 'latin1'));
  }
  parts.push(Buffer.from('the end\r\n\x1aafter the end\r\n'));
  return Buffer.concat(parts);
}

// What the native program makes of the input, and what it says: program is "pack" or
// "unpack".
export function native(program, input) {
  const folder = mkdtempSync(join(tmpdir(), 'packtext-'));
  try {
    writeFileSync(join(folder, program === 'pack' ? 'q.q' : 'w.w'), input);
    const run = spawnSync(join(nativeFolder, program), { cwd: folder, encoding: 'latin1' });
    if (run.status !== 0) throw new Error(`${program}: status ${run.status}: ${run.stderr}`);
    return { bytes: readFileSync(join(folder, program === 'pack' ? 'w.w' : 'e.e')), said: run.stderr };
  } finally {
    rmSync(folder, { recursive: true });
  }
}

export const texts = {
  sample: readFileSync(join(source, 'examples/sample.txt')),
  corpus: corpusSlice(),
  edges: edges(),
  empty: Buffer.alloc(0),
};
