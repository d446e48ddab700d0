// packtext: pack and unpack English technical prose with a fixed dictionary of 600 phrases.
// The types of the ES module; the build copies them as index.d.cts for require, whose
// module.exports has the same names.

/** What a text's run tells of its lines; the programs' notices say the same. */
export interface Counts {
  /** Lines read. */
  lines: number;
  /** Lines this direction cut: pack at 255 bytes, unpack at 160. */
  cutLines: number;
  /** The first of them, counted from 1; 0 when none. */
  firstCutLine: number;
  /** pack: unpack, with the same line ends, will give the text back byte for byte. unpack: nothing was cut. */
  exact: boolean;
  /** A Ctrl-Z ended the text; it and what follows were not read. */
  endedByCtrlZ: boolean;
}

/** One kind of note: how many lines of it (for ctrlZ the bytes after it, -1 when they could
 * not be counted), the first of them from 1 (0 when none), and the note in the programs'
 * words ("" when none). */
export interface Note {
  count: number;
  firstLine: number;
  words: string;
}

/** What a text holds, kind by kind, as the programs' notices tell it. The first five kinds
 * are the ways in which it would not come back byte for byte; lfInLine and utf16Mark are
 * signs of a text that wants other settings. */
export interface Notes {
  cut: Note;
  comesBackCut: Note;
  lineEndChanged: Note;
  unendedLastLine: Note;
  ctrlZ: Note;
  lfInLine: Note;
  utf16Mark: Note;
}

export interface Options {
  /** The text has LF line ends: packing, an LF ends a line too; unpacking writes LF. */
  lf?: boolean;
  /** The name the notes' words give the text ("line 3 of notes.txt"); "the text" by default. */
  name?: string | null;
}

export interface PackOptions extends Options {
  /** Throw NotExactError for a text that would not come back byte for byte (the default). */
  exact?: boolean;
}

/** A text would not come back byte for byte. */
export class NotExactError extends Error {
  readonly notes: Notes;
  /** The bytes that exact: false gives (empty for a stream, whose bytes are given). */
  readonly data: Uint8Array;
}

/** Whether the module in use is the WebAssembly SIMD build. */
export const simd: boolean;

/** Packs a text (a DOS text: CR LF line ends, unless lf; the first Ctrl-Z ends it). */
export function pack(text: Uint8Array, options?: PackOptions): Uint8Array;
/** Restores a packed text. */
export function unpack(packed: Uint8Array, options?: Options): Uint8Array;
export function packWithCounts(
  text: Uint8Array,
  options?: Options,
): { bytes: Uint8Array; counts: Counts; notes: Notes };
export function unpackWithCounts(
  packed: Uint8Array,
  options?: Options,
): { bytes: Uint8Array; counts: Counts; notes: Notes };

/** Packs a text into dst, the caller's memory, and gives the bytes written: dst.subarray(0, n)
 * is what pack gives. Throws a RangeError, having written nothing, where the result does not
 * fit: packBound(text.length) bytes always hold it. With exact, a NotExactError's data is that
 * part of dst. */
export function packInto(text: Uint8Array, dst: Uint8Array, options?: PackOptions): number;
/** Restores a packed text into dst, as packInto; unpackBound(packed.length) bytes always hold
 * it. */
export function unpackInto(packed: Uint8Array, dst: Uint8Array, options?: Options): number;
/** The most bytes that a text of size bytes packs to. */
export function packBound(size: number): number;
/** The most bytes that a packed text of size bytes unpacks to. */
export function unpackBound(size: number): number;

/** Packs a stream of any size in constant memory, like CompressionStream. With exact (the
 * default), its readable side errors at its end with a NotExactError for a text that would not
 * come back byte for byte. */
export class PackStream extends TransformStream<Uint8Array, Uint8Array> {
  constructor(options?: PackOptions);
  /** The counts of the whole text, once the readable side is done; null before. */
  readonly counts: Counts | null;
  readonly notes: Notes | null;
}

/** Restores a packed stream of any size in constant memory. */
export class UnpackStream extends TransformStream<Uint8Array, Uint8Array> {
  constructor(options?: Options);
  readonly counts: Counts | null;
  readonly notes: Notes | null;
}
