// packtext: pack and unpack English technical prose with a fixed dictionary of 600 phrases.

/** What a text's run tells of its lines; the programs' notices tell the same. */
export interface Counts {
  /** Lines read. */
  lines: number;
  /** Lines this direction cut: pack at 255 bytes, unpack at 160. */
  cutLines: number;
  /** The first of them, counted from 1; 0 when none. */
  firstCutLine: number;
  /** pack: unpack will give the text back byte for byte. unpack: nothing was cut. */
  exact: boolean;
  /** A Ctrl-Z ended the text; it and what follows were not read. */
  endedByCtrlZ: boolean;
}

/** Whether the module in use is the WebAssembly SIMD build. */
export const simd: boolean;

/** Packs a text (DOS text: CR LF line ends, the first Ctrl-Z ends it). */
export function pack(text: Uint8Array): Uint8Array;
/** Restores a packed text. */
export function unpack(packed: Uint8Array): Uint8Array;
export function packWithCounts(text: Uint8Array): { bytes: Uint8Array; counts: Counts };
export function unpackWithCounts(packed: Uint8Array): { bytes: Uint8Array; counts: Counts };

/** Packs a stream of any size in constant memory, like CompressionStream. */
export class PackStream extends TransformStream<Uint8Array, Uint8Array> {
  constructor();
  /** The counts of the whole text, once the readable side is done; null before. */
  readonly counts: Counts | null;
}

/** Restores a packed stream of any size in constant memory. */
export class UnpackStream extends TransformStream<Uint8Array, Uint8Array> {
  constructor();
  readonly counts: Counts | null;
}
