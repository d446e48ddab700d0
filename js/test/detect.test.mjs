// The page's telling of packed files from texts, on what each kind really holds.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { pathToFileURL } from 'node:url';

import { native } from './texts.mjs';

const { looksPacked } = await import(pathToFileURL(join(process.env.PACKTEXT_SOURCE, 'js/page/detect.js')));
const sample = readFileSync(join(process.env.PACKTEXT_SOURCE, 'examples/sample.txt'));
const latin = (text) => Buffer.from(text, 'latin1');

const cases = [
  ['a packed file, by its bytes', 'notes.bin', native('pack', sample).bytes, true],
  ['a packed file with a doubled code byte', 'x', latin('a \xfa\x9c and \xfb\xfb\r\n'), true],
  ['a packed file, by its name alone', 'old.W', latin('plain\r\n'), true],
  ['prose', 'notes.txt', sample, false],
  ['Windows-1252 text with ú before —', 'menu.txt', latin('Men\xfa\x97 del d\xeda: sopa, pescado y postre, con caf\xe9 o t\xe9 a elegir, y pan de la casa.\r\n'), false],
  ['a short packed line', 'q', latin('\xfc\xa6at\r\n'), true],
  ['Windows-1252 text with ü then a pair-like byte later', 'g.txt', latin('\xfcber \xfa\x9c\r\n'), false],
  ['UTF-8 text', 'u.txt', Buffer.from('naïve café — ünïcödé\r\n'), false],
  ['an empty file', 'empty', Buffer.alloc(0), false],
  ['a code byte cut off at the end of what was read', 'cut', latin('\xfa\x9c and \xfc'), true],
];
for (const [what, name, bytes, packed] of cases) {
  test(`${what}: ${packed ? 'packed' : 'a text'}`, () => {
    assert.equal(looksPacked(name, bytes), packed);
  });
}
