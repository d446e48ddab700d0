// packtext's codec over an instance of either WebAssembly module, the same for every entry
// of the package: index.js (browsers and bundlers), node.mjs and index.cjs (node), which load
// the module and give makeCodec its exports. The build makes core.cjs, for index.cjs, from
// this file.
//
// No byte is lost without consent: a text that would not come back byte for byte throws a
// NotExactError, unless the caller says exact: false. Memory may grow during any call, which
// detaches the views of the old buffer: every view of it is taken anew after a call.

const kPack = 0;
const kUnpack = 1;
const kContinue = 0;
const kEnd = 1;
const kMoreOutput = 1;
const kDstTooSmall = -1;
const kLineEnds = 1;
const kCrLf = 0;
const kLf = 1;
// Bytes moved per call of a stream; the output room holds what packing or unpacking so much
// can give.
const kChunk = 64 * 1024;

// A module of one function that returns a v128 constant: valid only where SIMD is.
const kSimdProbe = new Uint8Array([
  0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 22, 1, 20, 0, 253, 12,
  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 11,
]);

/** Whether the engine runs WebAssembly SIMD, and so takes packtext-simd.wasm. */
export function hasSimd() {
  return WebAssembly.validate(kSimdProbe);
}

/** What the modules import: the note that memory grew, which needs no answer. */
export const kImports = { env: { emscripten_notify_memory_growth() {} } };

/** The package's functions and classes over the exports of an instance of either module,
 * which simd names. */
export function makeCodec(wasm, simd) {
  wasm._initialize();

  const bytesOf = () => new Uint8Array(wasm.memory.buffer);
  const wordsOf = () => new Uint32Array(wasm.memory.buffer);

  function statusText(status) {
    const text = wasm.packtext_status_text(status) >>> 0;
    const bytes = bytesOf();
    let end = text;
    while (bytes[end] !== 0) ++end;
    return new TextDecoder().decode(bytes.subarray(text, end));
  }

  function check(status) {
    if (status < 0) throw new Error(`packtext: ${statusText(status)}`);
    return status;
  }

  function allocate(size) {
    const address = wasm.malloc(Math.max(size, 1)) >>> 0;
    if (address === 0) throw new RangeError(`packtext: no memory for ${size} bytes`);
    return address;
  }

  function requireBytes(bytes, what) {
    // A Uint8Array of another realm (a frame, node:vm) is one too.
    if (Object.prototype.toString.call(bytes) !== '[object Uint8Array]') {
      const kind = bytes === null ? 'null' : typeof bytes === 'object' ? bytes.constructor?.name : typeof bytes;
      throw new TypeError(`packtext: ${what} takes a Uint8Array, not ${kind}`);
    }
  }

  // struct packtext_counts on wasm32: three uint64_t, then two int.
  const kCountsSize = 32;
  function readCounts(address) {
    const view = new DataView(wasm.memory.buffer, address, kCountsSize);
    const number = (offset) => Number(view.getBigUint64(offset, true));
    return {
      lines: number(0),
      cutLines: number(8),
      firstCutLine: number(16),
      exact: view.getInt32(24, true) !== 0,
      endedByCtrlZ: view.getInt32(28, true) !== 0,
    };
  }

  // The kinds of notes, by their numbers in the C API, from 1.
  const kNoteKinds = [
    'cut',
    'comesBackCut',
    'lineEndChanged',
    'unendedLastLine',
    'ctrlZ',
    'lfInLine',
    'utf16Mark',
  ];
  // The first five are the ways in which a text does not come back.
  const kLossKinds = kNoteKinds.slice(0, 5);
  const kNoteSize = 16 + 512; // count and first line, then the words
  const kUncounted = 0xffffffffffffffffn;

  // A name goes to the library as a C string.
  function requireName(name) {
    if (name && String(name).includes('\0')) throw new TypeError('packtext: a name holds no NUL character');
  }

  // The notes of a stream's text, each kind with its count, first line and words, which name the
  // text as name (or "the text").
  function readNotes(handle, scratch, name) {
    const notes = {};
    const encoded = name ? new TextEncoder().encode(`${name}\0`) : null;
    const named = encoded ? allocate(encoded.length) : 0;
    if (encoded) bytesOf().set(encoded, named);
    try {
      kNoteKinds.forEach((kind, k) => {
        check(wasm.packtext_stream_note(handle, k + 1, scratch, scratch + 8));
        const view = new DataView(wasm.memory.buffer, scratch, 16);
        const count = view.getBigUint64(0, true);
        const firstLine = Number(view.getBigUint64(8, true));
        let words = scratch + 16;
        let length = check(wasm.packtext_stream_note_text(handle, k + 1, named, words, 512));
        // A long name makes a longer sentence than the scratch holds.
        const longer = length >= 512 ? allocate(length + 1) : 0;
        if (longer !== 0) {
          words = longer;
          length = check(wasm.packtext_stream_note_text(handle, k + 1, named, words, length + 1));
        }
        notes[kind] = {
          count: count === kUncounted ? -1 : Number(count),
          firstLine,
          words: new TextDecoder().decode(bytesOf().subarray(words, words + length)),
        };
        wasm.free(longer);
      });
    } finally {
      wasm.free(named);
    }
    return notes;
  }

  // A text would not come back byte for byte: notes says why, kind by kind, and data holds the
  // bytes that exact: false gives.
  class NotExactError extends Error {
    constructor(message, notes, data) {
      super(message);
      this.name = 'NotExactError';
      this.notes = notes;
      this.data = data;
    }
  }

  function notExact(notes, lf, data) {
    const told = kLossKinds.map((kind) => notes[kind].words).filter((words) => words !== '');
    let message = `the text would not come back byte for byte: ${told.join(' ')}`;
    if (!lf && notes.lfInLine.count > 0) message += ' It seems to have LF line ends: give { lf: true }.';
    if (notes.utf16Mark.count > 0) message += ' It starts with a UTF-16 byte-order mark: save it as UTF-8 first.';
    if (notes.cut.count > 0 || notes.comesBackCut.count > 0) {
      message += ' A line of it is longer than the packed format holds.';
    }
    return new NotExactError(`packtext: ${message} Give { exact: false } to take the bytes as they are.`, notes, data);
  }

  function makeStream(direction, lf) {
    const handle = wasm.packtext_stream_create(direction) >>> 0;
    if (handle === 0) throw new RangeError('packtext: no memory for a stream');
    check(wasm.packtext_stream_set(handle, kLineEnds, lf ? kLf : kCrLf));
    return handle;
  }

  // A whole text through a stream of the library, into the module's memory and out: into, when
  // given, is the caller's Uint8Array, which the result is copied to (bytes is then its size);
  // else a new one. The notes take a dozen calls: they are read where wanted(counts) says.
  function whole(direction, bytes, { lf = false, name = null } = {}, into = null, wanted = () => true) {
    const what = into === null ? (direction === kPack ? 'pack' : 'unpack') : direction === kPack ? 'packInto' : 'unpackInto';
    requireBytes(bytes, what);
    requireName(name);
    if (into !== null) requireBytes(into, `${what}'s dst`);
    const boundOf = direction === kPack ? packBound : unpackBound;
    const boundName = direction === kPack ? 'packBound' : 'unpackBound';
    const bound = boundOf(bytes.length);
    // A dst shorter than the bound may still hold the result: the library tells.
    const capacity = into === null ? bound : Math.min(bound, into.length);
    let handle = 0;
    let source = 0;
    let result = 0;
    let scratch = 0;
    try {
      handle = makeStream(direction, lf);
      source = allocate(bytes.length);
      result = allocate(capacity);
      scratch = allocate(Math.max(8 + kCountsSize, kNoteSize));
      bytesOf().set(bytes, source);
      const status = wasm.packtext_stream_turn(handle, source, bytes.length, result, capacity, scratch);
      if (status === kDstTooSmall) {
        throw new RangeError(
          `packtext: ${what}: the result does not fit in dst's ${into.length} bytes; ` +
            `${boundName}(${bytes.length}) = ${bound} bytes always hold it`,
        );
      }
      check(status);
      const size = wordsOf()[scratch / 4];
      let out = size;
      if (into === null) {
        out = bytesOf().slice(result, result + size);
      } else {
        into.set(bytesOf().subarray(result, result + size));
      }
      check(wasm.packtext_stream_counts(handle, scratch + 8));
      const counts = readCounts(scratch + 8);
      const notes = wanted(counts) ? readNotes(handle, scratch, name) : null;
      return { bytes: out, counts, notes };
    } finally {
      if (handle !== 0) wasm.packtext_stream_free(handle);
      wasm.free(source);
      wasm.free(result);
      wasm.free(scratch);
    }
  }

  // The most bytes a text of size bytes packs, or a packed text unpacks, to: a dst of so many
  // always holds the result.
  function bound(of, size, what) {
    if (!Number.isSafeInteger(size) || size < 0) {
      throw new TypeError(`packtext: ${what} takes a size in bytes, not ${size}`);
    }
    // The module's sizes are 32-bit: a larger one would wrap on its way in.
    const most = size > 0xffffffff ? 0 : of(size) >>> 0;
    if (most === 0 && size > 0) throw new RangeError(`packtext: ${size} bytes are more than the module holds`);
    return most;
  }
  function packBound(size) {
    return bound(wasm.packtext_pack_bound, size, 'packBound');
  }
  function unpackBound(size) {
    return bound(wasm.packtext_unpack_bound, size, 'unpackBound');
  }

  // exact: notes are read only for a text that would not come back, to say why.
  const notExactOnly = (counts) => !counts.exact;
  const never = () => false;

  function pack(text, { lf = false, exact = true, name = null } = {}) {
    const packed = whole(kPack, text, { lf, name }, null, exact ? notExactOnly : never);
    if (exact && !packed.counts.exact) throw notExact(packed.notes, lf, packed.bytes);
    return packed.bytes;
  }
  const unpack = (packed, { lf = false } = {}) => whole(kUnpack, packed, { lf }, null, never).bytes;
  const packWithCounts = (text, { lf = false, name = null } = {}) => whole(kPack, text, { lf, name });
  const unpackWithCounts = (packed, { lf = false, name = null } = {}) => whole(kUnpack, packed, { lf, name });

  function packInto(text, dst, { lf = false, exact = true, name = null } = {}) {
    const packed = whole(kPack, text, { lf, name }, dst, exact ? notExactOnly : never);
    if (exact && !packed.counts.exact) throw notExact(packed.notes, lf, dst.subarray(0, packed.bytes));
    return packed.bytes;
  }
  const unpackInto = (packed, dst, { lf = false } = {}) => whole(kUnpack, packed, { lf }, dst, never).bytes;

  // What a stream holds in the module's memory is freed when it ends, errors or is cancelled. A
  // stream dropped part way, without any of those, holds it until it is collected; one never
  // written to holds none, as the memory is taken at its first chunk.
  const abandoned = new FinalizationRegistry((held) => {
    wasm.packtext_stream_free(held.handle);
    for (const address of held.buffers) wasm.free(address);
  });

  // A stream of the library over its own buffers in the module's memory.
  class Stream {
    constructor(direction, lf) {
      this.handle = makeStream(direction, lf);
      this.room = direction === kPack ? kChunk + 1024 : 3 * kChunk;
      try {
        this.input = allocate(kChunk);
        this.output = allocate(this.room);
        // packtext_in, packtext_out (three words each), then the counts or a note.
        this.state = allocate(24 + Math.max(kCountsSize, kNoteSize));
      } catch (error) {
        this.free();
        throw error;
      }
      abandoned.register(this, { handle: this.handle, buffers: [this.input, this.output, this.state] }, this);
    }

    // Converts the bytes (all of them, kChunk at a time), giving each piece of output to give.
    run(bytes, mode, give) {
      let at = 0;
      do {
        const n = Math.min(kChunk, bytes.length - at);
        bytesOf().set(bytes.subarray(at, at + n), this.input);
        at += n;
        const last = mode === kEnd && at === bytes.length;
        const input = this.state / 4;
        const output = input + 3;
        wordsOf().set([this.input, n, 0], input);
        let status;
        do {
          wordsOf().set([this.output, this.room, 0], output);
          status = check(
            wasm.packtext_stream_run(this.handle, this.state + 12, this.state, last ? kEnd : kContinue),
          );
          const written = wordsOf()[output + 2];
          if (written > 0) give(bytesOf().slice(this.output, this.output + written));
        } while (status === kMoreOutput || wordsOf()[input + 2] < wordsOf()[input + 1]);
      } while (at < bytes.length);
    }

    counts() {
      check(wasm.packtext_stream_counts(this.handle, this.state + 24));
      return readCounts(this.state + 24);
    }

    notes(name) {
      return readNotes(this.handle, this.state + 24, name);
    }

    free() {
      if (this.handle === 0) return;
      abandoned.unregister(this);
      wasm.packtext_stream_free(this.handle);
      // free of 0 does nothing, for a buffer not yet had.
      wasm.free(this.input ?? 0);
      wasm.free(this.output ?? 0);
      wasm.free(this.state ?? 0);
      this.handle = 0;
    }
  }

  function transformer(direction, { lf = false, exact = true, name = null } = {}, owner) {
    const what = direction === kPack ? 'PackStream' : 'UnpackStream';
    requireName(name);
    let stream = null;
    const open = () => (stream ??= new Stream(direction, lf));
    const fail = (error) => {
      stream?.free();
      throw error;
    };
    return {
      transform(chunk, controller) {
        try {
          requireBytes(chunk, what);
          open().run(chunk, kContinue, (piece) => controller.enqueue(piece));
        } catch (error) {
          fail(error);
        }
      },
      // Where the platform tells a transformer of a cancelled stream.
      cancel() {
        stream?.free();
      },
      flush(controller) {
        let lost = null;
        try {
          open().run(new Uint8Array(0), kEnd, (piece) => controller.enqueue(piece));
          owner.counts = stream.counts();
          owner.notes = stream.notes(name);
          if (exact && direction === kPack && !owner.counts.exact) {
            lost = notExact(owner.notes, lf, new Uint8Array(0));
          }
        } catch (error) {
          fail(error);
        }
        stream.free();
        if (lost !== null) throw lost;
      },
    };
  }

  // Streams of any size in constant memory, like CompressionStream: write Uint8Array chunks,
  // read the packed (or restored) bytes. Once the readable side is done, counts and notes hold
  // what the whole text gave.
  class CodecStream extends TransformStream {
    #owner;
    constructor(direction, options) {
      const owner = { counts: null, notes: null };
      super(transformer(direction, options, owner));
      this.#owner = owner;
    }
    get counts() {
      return this.#owner.counts;
    }
    get notes() {
      return this.#owner.notes;
    }
  }

  /** With exact (the default), the readable side errors at its end with a NotExactError for a
   * text that would not come back byte for byte, after all its packed bytes. */
  class PackStream extends CodecStream {
    constructor({ lf = false, exact = true, name = null } = {}) {
      super(kPack, { lf, exact, name });
    }
  }

  class UnpackStream extends CodecStream {
    constructor({ lf = false, name = null } = {}) {
      super(kUnpack, { lf, name });
    }
  }

  return {
    simd,
    pack,
    unpack,
    packWithCounts,
    unpackWithCounts,
    packInto,
    unpackInto,
    packBound,
    unpackBound,
    PackStream,
    UnpackStream,
    NotExactError,
  };
}
