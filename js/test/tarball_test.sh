#!/bin/sh
# The package as a user gets it: npm pack's tarball holds both modules, installs with npm
# (offline: it has no dependencies) and packs the road of one file by its name, from an ES
# module and from CommonJS, where require('packtext') gives it at once.
#
#   tarball_test.sh packtext-VERSION.tgz
set -eu
tarball=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
listed=$(tar tzf "$tarball" | sort | tr '\n' ' ')
expected="package/LICENSE package/README.md package/core.cjs package/core.js package/index.cjs package/index.d.cts package/index.d.ts package/index.js package/node.mjs package/package.json package/packtext-simd.wasm package/packtext.wasm "
[ "$listed" = "$expected" ] || { echo "the tarball holds: $listed" >&2; exit 1; }
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder"
printf '{"name": "user", "private": true, "type": "module"}\n' > package.json
npm install --offline --no-audit --no-fund --loglevel=error "$tarball"
cat > road.mjs <<'END'
import { pack, unpack } from 'packtext';
const text = new TextEncoder().encode('the cat\r\nprogram\r\n');
const packed = pack(text);
const want = [0xfc, 0xa6, 0x61, 0x74, 13, 10, 0xfa, 0x9c, 13, 10];
if (packed.join() !== want.join()) throw new Error(`packed: ${packed}`);
if (unpack(packed).join() !== text.join()) throw new Error('not restored');
console.log('npm install of the tarball: "the cat" and "program" pack to 10 bytes and back');
END
node road.mjs
cat > road.cjs <<'END'
const { pack, unpack, unpackInto, unpackBound } = require('packtext');
const text = new TextEncoder().encode('the cat\r\nprogram\r\n');
const packed = pack(text);
if (packed.length !== 10) throw new Error(`packed: ${packed}`);
const dst = new Uint8Array(unpackBound(packed.length));
if (dst.subarray(0, unpackInto(packed, dst)).join() !== text.join()) throw new Error('not restored');
if (unpack(packed).join() !== text.join()) throw new Error('not restored');
console.log('require of the tarball: the same bytes');
END
node road.cjs
