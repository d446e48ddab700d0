// Whether a file is a packed file or a text, from its name and its first bytes.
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
