// packtext for node's import: the package that index.cjs loads, as named exports, so that
// import and require in one process share one instance of the module.

import packtext from './index.cjs';

export const {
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
} = packtext;
export default packtext;
