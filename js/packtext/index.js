// packtext: packs English technical prose with a fixed dictionary of 600 phrases, and
// restores it, byte for byte as the pack and unpack programs do. The codec is the project's
// own C library built as WebAssembly; this module loads it at import, so that every call is
// synchronous.
//
// The SIMD build is taken where the engine runs WebAssembly SIMD, the scalar one elsewhere.
// Memory may grow during any call, which detaches the views of the old buffer: every view of
// it is taken anew after a call.

const kPack = 0;
const kUnpack = 1;
const kContinue = 0;
const kEnd = 1;
const kMoreOutput = 1;
// Bytes moved per call of a stream; the output room holds what packing or unpacking so much
// can give.
const kChunk = 64 * 1024;

// A module of one function that returns a v128 constant: valid only where SIMD is.
const kSimdProbe = new Uint8Array([
  0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 22, 1, 20, 0, 253, 12,
  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 11,
]);

async function wasmBytes(name) {
  const url = new URL(name, import.meta.url);
  if (url.protocol === 'file:') {
    // Node: fetch does not read files.
    const { readFile } = await import('node:fs/promises');
    return readFile(url);
  }
  const response = await fetch(url);
  if (!response.ok) throw new Error(`packtext: cannot load ${url}: ${response.status}`);
  return response.arrayBuffer();
}

export const simd = WebAssembly.validate(kSimdProbe);
const { instance } = await WebAssembly.instantiate(
  await wasmBytes(simd ? 'packtext-simd.wasm' : 'packtext.wasm'),
  { env: { emscripten_notify_memory_growth() {} } },
);
const wasm = instance.exports;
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

function whole(direction, bytes) {
  requireBytes(bytes, direction === kPack ? 'pack' : 'unpack');
  const bound = direction === kPack ? wasm.packtext_pack_bound : wasm.packtext_unpack_bound;
  const turn = direction === kPack ? wasm.packtext_pack : wasm.packtext_unpack;
  const capacity = bound(bytes.length) >>> 0;
  if (capacity === 0 && bytes.length > 0) throw new RangeError('packtext: the text is too large');
  let source = 0;
  let result = 0;
  let sizeAndCounts = 0;
  try {
    source = allocate(bytes.length);
    result = allocate(capacity);
    sizeAndCounts = allocate(8 + kCountsSize);
    bytesOf().set(bytes, source);
    check(turn(source, bytes.length, result, capacity, sizeAndCounts, sizeAndCounts + 8));
    const size = wordsOf()[sizeAndCounts / 4];
    return { bytes: bytesOf().slice(result, result + size), counts: readCounts(sizeAndCounts + 8) };
  } finally {
    wasm.free(source);
    wasm.free(result);
    wasm.free(sizeAndCounts);
  }
}

export const pack = (text) => whole(kPack, text).bytes;
export const unpack = (packed) => whole(kUnpack, packed).bytes;
export const packWithCounts = (text) => whole(kPack, text);
export const unpackWithCounts = (packed) => whole(kUnpack, packed);

// What a stream holds in the module's memory, freed when the stream is done, or when a stream
// that was cancelled or dropped before its end is collected.
const abandoned = new FinalizationRegistry((held) => {
  wasm.packtext_stream_free(held.handle);
  for (const address of held.buffers) wasm.free(address);
});

// A stream of the library over its own buffers in the module's memory.
class Stream {
  constructor(direction) {
    this.handle = wasm.packtext_stream_create(direction) >>> 0;
    if (this.handle === 0) throw new RangeError('packtext: no memory for a stream');
    this.room = direction === kPack ? kChunk + 1024 : 3 * kChunk;
    try {
      this.input = allocate(kChunk);
      this.output = allocate(this.room);
      // packtext_in, packtext_out (three words each), then the counts.
      this.state = allocate(24 + kCountsSize);
    } catch (error) {
      this.free();
      throw error;
    }
    abandoned.register(this, { handle: this.handle, buffers: [this.input, this.output, this.state] }, this);
  }

  // Turns the bytes (all of them, kChunk at a time), giving each piece of output to give.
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

function transformer(direction, owner) {
  const what = direction === kPack ? 'PackStream' : 'UnpackStream';
  let stream = null;
  const fail = (error) => {
    stream?.free();
    throw error;
  };
  return {
    start() {
      stream = new Stream(direction);
    },
    transform(chunk, controller) {
      try {
        requireBytes(chunk, what);
        stream.run(chunk, kContinue, (piece) => controller.enqueue(piece));
      } catch (error) {
        fail(error);
      }
    },
    // Where the platform tells a transformer of a cancelled stream.
    cancel() {
      stream?.free();
    },
    flush(controller) {
      try {
        stream.run(new Uint8Array(0), kEnd, (piece) => controller.enqueue(piece));
        owner.counts = stream.counts();
      } catch (error) {
        fail(error);
      }
      stream.free();
    },
  };
}

// Streams of any size in constant memory, like CompressionStream: write Uint8Array chunks,
// read the packed (or restored) bytes. Once the readable side is done, counts holds what the
// whole text gave.
class CodecStream extends TransformStream {
  #owner;
  constructor(direction) {
    const owner = { counts: null };
    super(transformer(direction, owner));
    this.#owner = owner;
  }
  get counts() {
    return this.#owner.counts;
  }
}

export class PackStream extends CodecStream {
  constructor() {
    super(kPack);
  }
}

export class UnpackStream extends CodecStream {
  constructor() {
    super(kUnpack);
  }
}
