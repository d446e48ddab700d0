// Packs or unpacks a file off the page's thread, so that the page answers while a large file
// converts: the file is read as a stream and converted in constant memory into a Blob. A text
// is packed with the line ends it has; a packed file is unpacked with those the page chose.

import { PackStream, UnpackStream, simd } from './packtext/index.js';
import { kDetectBytes, lineEndsOf, looksPacked, notTextKind } from './detect.js';

self.onmessage = async ({ data: { job, file, choice, unpackLf } }) => {
  try {
    const start = performance.now();
    const head = new Uint8Array(await file.slice(0, kDetectBytes).arrayBuffer());
    const direction = choice === 'auto' ? (looksPacked(file.name, head) ? 'unpack' : 'pack') : choice;
    const notText = direction === 'pack' ? notTextKind(head) : null;
    if (notText !== null && choice === 'auto') {
      self.postMessage({ job, name: file.name, notText });
      return;
    }
    const lf = direction === 'pack' ? lineEndsOf(head) === 'lf' : unpackLf;
    self.postMessage({ job, direction, name: file.name, working: true });
    const name = file.name || 'the file';
    const converting =
      direction === 'pack' ? new PackStream({ lf, exact: false, name }) : new UnpackStream({ lf, name });
    const blob = await new Response(file.stream().pipeThrough(converting)).blob();
    const ms = performance.now() - start;
    self.postMessage({
      job, direction, name: file.name, size: file.size, blob, lf, notText,
      counts: converting.counts, notes: converting.notes, ms,
    });
  } catch (error) {
    self.postMessage({ job, name: file.name, error: error.message });
  }
};
self.postMessage({ ready: true, simd });
