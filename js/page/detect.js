// What a file is, from its name and its first bytes: a packed file or a text, which line ends
// a text has, and whether it is no text at all.
//
// A packed file holds code pairs, a code byte (249 to 254) and an index byte (146 to 245), and
// a code byte of its text doubled; pack writes a code byte alone only where a full line
// pushed out its second half, which is rare. Text in UTF-8 never has bytes above 247, and in
// a one-byte character set such as Windows-1252 a byte 249 to 254 is a letter, followed by
// any byte, and such letters before a byte 146 to 245 are far rarer than pairs in a packed
// file (about one in 12 bytes of packed prose). So a file is taken for packed when every code
// byte in it starts a pair or a doubled byte, and it holds at least one pair in 64 bytes; a
// name ending in .w says so too.

export const kDetectBytes = 1 << 20;

const isCode = (b) => b >= 249 && b <= 254;
const isIndex = (b) => b >= 146 && b <= 245;

// bytes: the file's first bytes (up to kDetectBytes); the last one is not judged, as what
// follows it may be cut off.
export function looksPacked(name, bytes) {
  if (/\.w$/i.test(name)) return true;
  let pairs = 0;
  for (let k = 0; k + 1 < bytes.length; ++k) {
    if (!isCode(bytes[k])) continue;
    const next = bytes[k + 1];
    if (isIndex(next)) ++pairs;
    else if (next !== bytes[k]) return false;
    ++k;
  }
  return pairs > 0 && pairs * 64 >= bytes.length;
}

// The line ends of a text: LF when it has more lines ended by an LF alone than by CR LF (or a
// CR alone), CR LF otherwise, as for a text of one line.
export function lineEndsOf(bytes) {
  let lf = 0;
  let cr = 0;
  for (let k = 0; k < bytes.length; ++k) {
    if (bytes[k] === 13) ++cr;
    else if (bytes[k] === 10 && (k === 0 || bytes[k - 1] !== 13)) ++lf;
  }
  return lf > cr ? 'lf' : 'crlf';
}

// The first bytes of files that are no text, as their formats begin.
const kSignatures = [
  [[0x1f, 0x8b], 'a gzip file'],
  [[0x28, 0xb5, 0x2f, 0xfd], 'a zstd file'],
  [[0xfd, 0x37, 0x7a, 0x58, 0x5a, 0x00], 'an xz file'],
  [[0x42, 0x5a, 0x68], 'a bzip2 file'],
  [[0x04, 0x22, 0x4d, 0x18], 'an lz4 file'],
  [[0x50, 0x4b, 0x03, 0x04], 'a ZIP file'],
  [[0x25, 0x50, 0x44, 0x46, 0x2d], 'a PDF file'],
  [[0x89, 0x50, 0x4e, 0x47], 'a PNG image'],
  [[0xff, 0xd8, 0xff], 'a JPEG image'],
  [[0x7f, 0x45, 0x4c, 0x46], 'a program'],
];

// What a file is when it is no text, in words ("a gzip file"), or null for a text: one that
// begins as a compressed file, an image or a program begins, or that holds a NUL byte. A
// UTF-16 text holds NUL bytes too, but begins with its byte-order mark, which the notes tell.
export function notTextKind(bytes) {
  for (const [start, kind] of kSignatures) {
    if (start.length <= bytes.length && start.every((b, k) => bytes[k] === b)) return kind;
  }
  const utf16 = bytes.length >= 2 && ((bytes[0] === 0xff && bytes[1] === 0xfe) || (bytes[0] === 0xfe && bytes[1] === 0xff));
  return !utf16 && bytes.includes(0) ? 'a binary file (it holds NUL bytes)' : null;
}
