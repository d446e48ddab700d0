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

// Packed lines where the unpacker's walks differ from one reading of the items: lines at the
// capacity of 160 bytes in the packed text and past it restored, runs of pairs, doubled and
// lone code bytes, a code byte before a CR, CRs alone, and chunks of many items.
function itemEdges() {
  const latin = (text) => Buffer.from(text, 'latin1');
  const parts = [];
  for (const length of [158, 159, 160, 161]) {
    parts.push(Buffer.alloc(length, 'x'), latin('\r\n'));
    parts.push(Buffer.alloc(length - 2, 'y'), latin('\xfa\x9c\r\n'));
  }
  parts.push(latin('\xfa\x9c'.repeat(80)), latin('\r\n'));
  parts.push(latin('\xf9\xa0'.repeat(30)), latin('\r\n'));
  parts.push(latin('\xf9\xa0 '.repeat(53)), latin('\r\n'));
  parts.push(latin('a \xfb\xfb b \xfb\xfb\xfb c \xfc\xfc\xa6 d\r\n'));
  parts.push(latin('lone \xfd at the end \xfd\r\n\xfe\r\n\xf9\ralone\rCR\r\r\n'));
  for (let round = 0; round < 40; ++round) {
    parts.push(latin('\xfc\xa6\xfa\x9c\xfd\xb0 '.repeat(1 + (round % 9))), latin(round % 3 === 0 ? '\r' : '\r\n'));
  }
  return Buffer.concat(parts);
}

export const texts = {
  sample: readFileSync(join(source, 'examples/sample.txt')),
  corpus: corpusSlice(),
  edges: edges(),
  itemEdges: itemEdges(),
  empty: Buffer.alloc(0),
};
