#!/bin/sh
# Runs the page's test, or the script named (page_bench.mjs): installs puppeteer-core as the
# lockfile pins it (no browser download: the scripts drive Debian's chromium) in a folder of
# the build, and runs the script there. PACKTEXT_ARTEFACTS names that build folder; the
# test's screenshots are left in it.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
folder=$PACKTEXT_ARTEFACTS/page-test
mkdir -p "$folder"
cp "$here/package.json" "$here/package-lock.json" "$here"/*.mjs "$folder/"
cd "$folder"
PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --ignore-scripts --loglevel=error
exec node "${1:-page_test.mjs}"
