#!/bin/sh
# Runs the page's test, or the script named (page_bench.mjs, bundle_test.mjs): installs
# puppeteer-core and webpack as the lockfile pins them (no browser download: the scripts drive
# Debian's chromium) in a folder of the build for each script, and runs the script there.
# PACKTEXT_ARTEFACTS names that build folder; the tests' screenshots are left in it.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
script=${1:-page_test.mjs}
folder=$PACKTEXT_ARTEFACTS/$(basename "$script" .mjs)
mkdir -p "$folder"
cp "$here/package.json" "$here/package-lock.json" "$here"/*.mjs "$folder/"
cd "$folder"
PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --ignore-scripts --loglevel=error
exec node "$script"
