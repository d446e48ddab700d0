// Packs or unpacks a file off the page's thread, so that the page answers while a large file
// turns: the file is read as a stream and turned in constant memory into a Blob.

import { PackStream, UnpackStream, simd } from './packtext/index.js';
import { kDetectBytes, looksPacked } from './detect.js';

self.onmessage = async ({ data: { job, file, choice } }) => {
  try {
    const start = performance.now();
    let direction = choice;
    if (direction === 'auto') {
      const head = new Uint8Array(await file.slice(0, kDetectBytes).arrayBuffer());
      direction = looksPacked(file.name, head) ? 'unpack' : 'pack';
    }
    self.postMessage({ job, direction, name: file.name, working: true });
    const turning = direction === 'pack' ? new PackStream() : new UnpackStream();
    const blob = await new Response(file.stream().pipeThrough(turning)).blob();
    const ms = performance.now() - start;
    self.postMessage({ job, direction, name: file.name, size: file.size, blob, counts: turning.counts, ms });
  } catch (error) {
    self.postMessage({ job, name: file.name, error: error.message });
  }
};
self.postMessage({ ready: true, simd });
