// Packs or unpacks off the page's thread, so that the page answers while a large file turns.

import { packWithCounts, simd, unpackWithCounts } from './packtext/index.js';

self.onmessage = ({ data: { direction, bytes, size, name } }) => {
  try {
    const start = performance.now();
    const result = (direction === 'pack' ? packWithCounts : unpackWithCounts)(bytes);
    const ms = performance.now() - start;
    self.postMessage({ direction, name, size, ms, bytes: result.bytes, counts: result.counts }, [result.bytes.buffer]);
  } catch (error) {
    self.postMessage({ direction, name, error: error.message });
  }
};
self.postMessage({ ready: true, simd });
