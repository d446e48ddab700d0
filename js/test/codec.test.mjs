// The package against the native programs, byte for byte, whole and in streams of any
// chunking, in both of its modules; and its refusal of what is not bytes.

import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import { pathToFileURL } from 'node:url';

import { native, texts } from './texts.mjs';

// node's two entries of the package: import's and require's.
const folder = process.env.PACKTEXT_PACKAGE;
const packtext = await import(pathToFileURL(join(folder, 'node.mjs')));
const require = createRequire(join(folder, 'package.json'));
const required = require(folder);
// The same package once more, where the engine is made to say it has no SIMD: the scalar
// module it falls back to.
const validate = WebAssembly.validate;
WebAssembly.validate = () => false;
delete require.cache[require.resolve(folder)];
const scalar = require(folder);
WebAssembly.validate = validate;

test('import and require give one instance, with the same names', () => {
  const names = Object.keys(required).sort();
  assert.deepEqual(Object.keys(packtext).filter((name) => name !== 'default').sort(), names);
  for (const name of names) assert.equal(packtext[name], required[name], name);
  assert.deepEqual(Object.keys(scalar).sort(), names);
});

// Random chunk sizes, empty chunks among them, from a seeded generator.
function* chunks(bytes, seed) {
  let state = seed;
  const next = () => (state = (state * 1103515245 + 12345) % 2147483648);
  for (let at = 0; at < bytes.length; ) {
    const n = next() % 7 === 0 ? 0 : (next() % (next() % 3 === 0 ? 70000 : 300)) + 1;
    yield bytes.subarray(at, at + n);
    at += n;
  }
}

async function throughStream(Stream, bytes, seed, options) {
  const stream = new Stream(options);
  const writer = stream.writable.getWriter();
  const reading = new Response(stream.readable).arrayBuffer();
  for (const chunk of chunks(bytes, seed)) await writer.write(chunk);
  await writer.close();
  return { bytes: new Uint8Array(await reading), counts: stream.counts, notes: stream.notes };
}

for (const [name, codec] of [['SIMD where the engine has it', packtext], ['scalar', scalar]]) {
  describe(`the ${name} module`, () => {
    test('chose its build by the engine', () => {
      assert.equal(codec.simd, codec === scalar ? false : WebAssembly.validate(new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 22, 1, 20, 0, 253, 12, ...new Array(16).fill(0), 11])));
    });
    for (const [textName, text] of Object.entries(texts)) {
      test(`${textName}: the native programs' bytes, whole and in streams`, async () => {
        const packed = native('pack', text);
        const restored = native('unpack', packed.bytes);
        const raw = native('unpack', text);
        const p = codec.packWithCounts(text);
        if (p.counts.exact) {
          assert.deepEqual(codec.pack(text), p.bytes);
        } else {
          assert.throws(() => codec.pack(text), { name: 'NotExactError' });
        }
        assert.deepEqual(codec.pack(text, { exact: false }), p.bytes);
        assert.deepEqual(Buffer.from(p.bytes), packed.bytes);
        assert.equal(p.counts.exact, packed.said === '', packed.said);
        const u = codec.unpackWithCounts(packed.bytes);
        assert.deepEqual(Buffer.from(u.bytes), restored.bytes);
        assert.equal(u.counts.exact, restored.said === '');
        assert.deepEqual(Buffer.from(codec.unpack(text)), raw.bytes);
        const room = new Uint8Array(codec.unpackBound(packed.bytes.length));
        assert.deepEqual(Buffer.from(room.subarray(0, codec.unpackInto(packed.bytes, room))), restored.bytes);
        for (const seed of [1, 2, 3]) {
          const ps = await throughStream(codec.PackStream, text, seed, { exact: false });
          assert.deepEqual(Buffer.from(ps.bytes), packed.bytes);
          assert.deepEqual(ps.counts, p.counts);
          assert.deepEqual(ps.notes, p.notes);
          const us = await throughStream(codec.UnpackStream, packed.bytes, seed);
          assert.deepEqual(Buffer.from(us.bytes), restored.bytes);
          assert.deepEqual(us.counts, u.counts);
        }
      });
    }
  });
}

// Streams whose last input leaves more output than one call's room: the end must give it all.
async function inChunks(Stream, bytes, size) {
  const stream = new Stream({ exact: false });
  const writer = stream.writable.getWriter();
  const reading = new Response(stream.readable).arrayBuffer();
  for (let at = 0; at < bytes.length; at += size) await writer.write(bytes.subarray(at, at + size));
  await writer.close();
  return Buffer.from(await reading);
}
const codeByteLines = Buffer.alloc(65535, 0xfb);
for (let k = 100; k < codeByteLines.length; k += 101) codeByteLines[k] = 13;
const densePacked = native('pack', Buffer.from('the cat program '.repeat(6000).replace(/(.{96})/g, '$1\r\n'))).bytes.subarray(0, 65400);
for (const [what, Stream, bytes, turn, sizes] of [
  ['lines of code bytes, packed', packtext.PackStream, codeByteLines, (text) => packtext.pack(text, { exact: false }), [100]],
  ['a file dense in pairs, unpacked', packtext.UnpackStream, densePacked, packtext.unpack, [100, 250, 1000]],
]) {
  test(`a stream gives all the output of its end: ${what}`, async () => {
    for (const size of sizes) assert.deepEqual(await inChunks(Stream, bytes, size), Buffer.from(turn(bytes)));
  });
}

// The SIMD module looks for the Ctrl-Z 64 bytes at a time: one on either side of those blocks'
// edges, in both directions and both modules.
test('a Ctrl-Z anywhere ends the text as the programs end it', () => {
  const lines = Buffer.from('the cat program \xfa\x9c\r\n'.repeat(16), 'latin1');
  for (const at of [0, 1, 63, 64, 65, 127, 128, 200, lines.length - 1]) {
    const text = Buffer.from(lines);
    text[at] = 0x1a;
    for (const codec of [packtext, scalar]) {
      assert.deepEqual(Buffer.from(codec.pack(text, { exact: false })), native('pack', text).bytes, `pack, ${at}`);
      assert.deepEqual(Buffer.from(codec.unpack(text)), native('unpack', text).bytes, `unpack, ${at}`);
    }
  }
});

test('the counts of a text with a cut line and a Ctrl-Z', () => {
  const text = Buffer.concat([Buffer.from('a\r\n'), Buffer.alloc(300, 'y'), Buffer.from('\r\nb\x1a c')]);
  assert.deepEqual(packtext.packWithCounts(text).counts, {
    lines: 3,
    cutLines: 1,
    firstCutLine: 2,
    exact: false,
    endedByCtrlZ: true,
  });
});

test('a Uint8Array of another realm is bytes', async () => {
  const { runInNewContext } = await import('node:vm');
  const foreign = runInNewContext('new Uint8Array([116, 104, 101, 32, 99, 13, 10])');
  assert.deepEqual(packtext.unpack(packtext.pack(foreign)), new Uint8Array([116, 104, 101, 32, 99, 13, 10]));
});

// The caller's memory: the bytes of pack and unpack in dst's first n bytes, and nothing written
// where they would not fit.
describe('packInto and unpackInto', () => {
  const text = new TextEncoder().encode('the cat program\r\n'.repeat(40));
  const packed = packtext.pack(text);
  const cases = [
    ['packInto', packtext.packInto, text, packed, packtext.packBound],
    ['unpackInto', packtext.unpackInto, packed, text, packtext.unpackBound],
  ];
  for (const [name, into, input, output, boundOf] of cases) {
    for (const [room, size, fits] of [
      ['the bound', boundOf(input.length), true],
      ['the result exactly', output.length, true],
      ['a byte short of the result', output.length - 1, false],
      ['nothing', 0, false],
    ]) {
      test(`${name} into ${room}: ${fits ? 'the bytes' : 'a RangeError'}`, () => {
        const dst = new Uint8Array(size).fill(7);
        if (fits) {
          assert.equal(into(input, dst), output.length);
          assert.deepEqual(dst.subarray(0, output.length), output);
          assert.ok(dst.subarray(output.length).every((b) => b === 7));
        } else {
          assert.throws(() => into(input, dst), { name: 'RangeError', message: new RegExp(`${name}: .* always hold it`) });
          assert.ok(dst.every((b) => b === 7));
        }
      });
    }
  }
  test('packInto throws NotExactError with its bytes in dst, and takes lf', () => {
    const unended = new TextEncoder().encode('one\ntwo');
    const dst = new Uint8Array(packtext.packBound(unended.length));
    const error = (() => {
      try {
        packtext.packInto(unended, dst, { lf: true });
      } catch (e) {
        return e;
      }
      return null;
    })();
    assert.ok(error instanceof packtext.NotExactError);
    assert.equal(error.notes.unendedLastLine.firstLine, 2);
    assert.equal(error.data.buffer, dst.buffer);
    const n = packtext.packInto(unended, dst, { lf: true, exact: false });
    assert.deepEqual(error.data, dst.subarray(0, n));
    assert.deepEqual(dst.subarray(0, n), packtext.pack(unended, { lf: true, exact: false }));
  });
  test('a dst or a size of another kind is refused', () => {
    assert.throws(() => packtext.unpackInto(packed, [1, 2, 3]), { name: 'TypeError', message: /unpackInto's dst takes a Uint8Array/ });
    assert.throws(() => packtext.packBound(-1), { name: 'TypeError' });
    assert.throws(() => packtext.unpackBound('7'), { name: 'TypeError' });
    // Sizes past 32 bits, which would wrap on their way into the module.
    for (const size of [2 ** 32, 2 ** 32 + 10]) {
      assert.throws(() => packtext.packBound(size), { name: 'RangeError' });
      assert.throws(() => packtext.unpackBound(size), { name: 'RangeError' });
    }
  });
});

describe('what is not bytes is refused', () => {
  const notBytes = [['a string', 'the cat'], ['null', null], ['an ArrayBuffer', new ArrayBuffer(4)], ['an array', [116, 104]], ['a number', 7], ['a DataView', new DataView(new ArrayBuffer(4))]];
  for (const [what, value] of notBytes) {
    test(`${what}, by pack, unpack and both streams`, async () => {
      for (const turn of [packtext.pack, packtext.unpack, packtext.packWithCounts]) {
        assert.throws(() => turn(value), { name: 'TypeError', message: /takes a Uint8Array/ });
      }
      for (const Stream of [packtext.PackStream, packtext.UnpackStream]) {
        const stream = new Stream();
        const reading = new Response(stream.readable).arrayBuffer();
        const writer = stream.writable.getWriter();
        await assert.rejects(writer.write(value), { name: 'TypeError', message: /takes a Uint8Array/ });
        await assert.rejects(reading, { name: 'TypeError' });
      }
    });
  }
});

// No byte lost without consent, with either line ends.
describe('a text that would not come back', () => {
  const bytes = (text) => new TextEncoder().encode(text);
  test('throws with its notes in the programs\' words, and its bytes', () => {
    const text = bytes(`one\r\n${'x'.repeat(300)}\r\nno end`);
    const error = assert.throws(() => packtext.pack(text), packtext.NotExactError) ?? null;
    let caught;
    try {
      packtext.pack(text);
    } catch (e) {
      caught = e;
    }
    assert.ok(caught instanceof packtext.NotExactError && caught instanceof Error && error === null);
    assert.equal(caught.notes.cut.firstLine, 2);
    assert.equal(caught.notes.cut.words, '1 line did not fit in 255 bytes and was cut: line 2 of the text.');
    assert.equal(caught.notes.unendedLastLine.firstLine, 3);
    assert.match(caught.message, /line 2 of the text\. .*the last line of the text, line 3/);
    assert.match(caught.message, /exact: false/);
    assert.deepEqual(caught.data, packtext.pack(text, { exact: false }));
  });
  test('the notes name the text whole, by pack\'s name too', () => {
    const name = `${'docs/'.repeat(120)}x.txt`; // a sentence longer than 512 bytes
    const words = `the last line of ${name}, line 1, has no line end and will come back with CR LF.`;
    assert.equal(packtext.packWithCounts(bytes('abc'), { name }).notes.unendedLastLine.words, words);
    assert.throws(() => packtext.pack(bytes('abc'), { name }), (e) => e.notes.unendedLastLine.words === words);
    assert.throws(() => packtext.packInto(bytes('abc'), new Uint8Array(16), { name }), (e) => e.message.includes(words));
    assert.throws(() => packtext.packWithCounts(bytes('abc'), { name: 'a\0b' }), { name: 'TypeError', message: /NUL/ });
  });
  test('an LF text is told to give lf', () => {
    assert.throws(() => packtext.pack(bytes('one\ntwo\n')), /LF line ends: give \{ lf: true \}/);
    assert.deepEqual(packtext.pack(bytes('one\ntwo\n'), { lf: true }), packtext.pack(bytes('one\r\ntwo\r\n')));
    assert.deepEqual(packtext.unpack(packtext.pack(bytes('one\r\ntwo\r\n')), { lf: true }), bytes('one\ntwo\n'));
  });
  test('exact means the round trip, on random texts, with both line ends', () => {
    let state = 20270104;
    const next = (n) => (state = (state * 1103515245 + 12345) % 2147483648) % n;
    const pieces = [' of the ', 'program', 'x', ' ', '\xf9', '\xfa', '\xfe', '\x97'];
    const ends = ['\r\n', '\r\n', '\n', '\n', '\r', '', '\x1a'];
    const lengths = [0, 3, 40, 40, 158, 159, 160, 161, 254, 256];
    const seen = new Set();
    for (let i = 0; i < 1500; ++i) {
      let text = '';
      for (let lines = 1 + next(4); lines > 0; --lines) {
        let line = '';
        const length = lengths[next(lengths.length)];
        while (line.length < length) line += pieces[next(pieces.length)];
        text += line.slice(0, length) + ends[next(ends.length)];
      }
      const input = Uint8Array.from(text, (c) => c.charCodeAt(0));
      for (const lf of [false, true]) {
        const { bytes: packed, counts } = packtext.packWithCounts(input, { lf });
        const back = packtext.unpack(packed, { lf });
        assert.equal(counts.exact, Buffer.compare(Buffer.from(back), Buffer.from(input)) === 0, text);
        seen.add(counts.exact);
      }
    }
    assert.deepEqual([...seen].sort(), [false, true]);
  });
  test('a PackStream errors at its end, after all its bytes, and an UnpackStream writes LF', async () => {
    const stream = new packtext.PackStream();
    const reading = new Response(stream.readable).arrayBuffer();
    const writer = stream.writable.getWriter();
    await writer.write(bytes('one\r\ntwo'));
    await assert.rejects(writer.close(), { name: 'NotExactError' });
    await assert.rejects(reading, { name: 'NotExactError' });
    assert.equal(stream.notes.unendedLastLine.firstLine, 2);
    const lf = await throughStream(packtext.UnpackStream, packtext.pack(bytes('a\r\nb\r\n')), 4, { lf: true });
    assert.deepEqual(lf.bytes, bytes('a\nb\n'));
  });
});

// A stream takes the module's memory at its first chunk and gives it back at its end: streams
// made and dropped in a synchronous loop take none of it.
test('streams made and dropped hold no memory', async () => {
  const before = process.memoryUsage().arrayBuffers;
  for (let i = 0; i < 6000; ++i) new packtext.PackStream();
  for (let i = 0; i < 200; ++i) {
    const s = await throughStream(packtext.UnpackStream, packtext.pack(new TextEncoder().encode('the cat\r\n')), i);
    assert.equal(s.counts.lines, 1);
  }
  assert.ok(process.memoryUsage().arrayBuffers - before < 64 * 1024 * 1024);
});
