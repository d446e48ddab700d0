// packtext for node's require: the module read and compiled at once, with no await, so that
// require('packtext') gives the whole package, with the same functions and classes as the ES
// module, which node's import of the package takes from here too (node.mjs): one instance,
// however the package is loaded.

'use strict';

const { readFileSync } = require('node:fs');
const { join } = require('node:path');
const { hasSimd, kImports, makeCodec } = require('./core.cjs');

const simd = hasSimd();
const bytes = readFileSync(join(__dirname, simd ? 'packtext-simd.wasm' : 'packtext.wasm'));
const instance = new WebAssembly.Instance(new WebAssembly.Module(bytes), kImports);

module.exports = makeCodec(instance.exports, simd);
